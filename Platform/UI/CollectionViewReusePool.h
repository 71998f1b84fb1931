#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plat {

class CollectionReusableView;
class CollectionViewCell;

/// The views a collection view keeps for reuse, and the builders of new ones: cells by reuse
/// identifier, supplementary views by kind and reuse identifier, decoration views by kind.
///
/// Dequeuing hands out the view queued last, after its `prepareForReuse`, or else builds one; a
/// built cell or supplementary view learns the reuse identifier it was asked for, and a built cell
/// gets its content view. Decoration views are built by the layout's builders, so the caller hands
/// one in. The pool only keeps views: taking a view off screen and clearing its highlight and
/// selection before it is queued are the caller's.
class CollectionViewReusePool {
public:
    using CellBuilder = std::function<std::shared_ptr<CollectionViewCell>()>;
    using ReusableViewBuilder = std::function<std::shared_ptr<CollectionReusableView>()>;

    /// Registering again replaces the builder; views already queued stay.
    void registerCell(CellBuilder builder, const std::string& reuseIdentifier);
    void registerSupplementaryView(ReusableViewBuilder builder, const std::string& kind, const std::string& reuseIdentifier);

    /// None when nothing was registered for the identifier (a programming error, asserted) or the
    /// builder made none.
    std::shared_ptr<CollectionViewCell> dequeueCell(const std::string& reuseIdentifier);
    std::shared_ptr<CollectionReusableView> dequeueSupplementaryView(const std::string& kind, const std::string& reuseIdentifier);
    /// `build` runs only when no view of `kind` waits; it may be empty, or make none.
    std::shared_ptr<CollectionReusableView> dequeueDecorationView(const std::string& kind, const ReusableViewBuilder& build);

    /// Queued under the cell's own reuse identifier.
    void enqueueCell(std::shared_ptr<CollectionViewCell> cell);
    /// Queued under `kind` and the view's own reuse identifier.
    void enqueueSupplementaryView(const std::string& kind, std::shared_ptr<CollectionReusableView> view);
    void enqueueDecorationView(const std::string& kind, std::shared_ptr<CollectionReusableView> view);

private:
    using SupplementaryKey = std::pair<std::string, std::string>; // kind, reuse identifier

    std::map<std::string, CellBuilder> m_cellBuilders;
    std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> m_cellQueues;
    std::map<SupplementaryKey, ReusableViewBuilder> m_supplementaryBuilders;
    std::map<SupplementaryKey, std::vector<std::shared_ptr<CollectionReusableView>>> m_supplementaryQueues;
    std::map<std::string, std::vector<std::shared_ptr<CollectionReusableView>>> m_decorationQueues;
};

}
