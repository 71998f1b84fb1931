/*
 * Builds the tip's text view in code under a nib name and fills it from the shared tip
 * preferences. loadFromNib registers the builder on first use and then loads an instance; the
 * number is set when the view awakes, the texts and the progress bar when setTips is called. A tip
 * must be counted as seen before the view is loaded, or the number shown is one short.
 */
#include "ViewControllers/Onboarding/NBTipTextView.h"

#include "Platform/Foundation/LocalizedFormat.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NibRegistry.h"
#include "UIToolkit/NBFont.h"
#include "ViewControllers/Onboarding/NBInlineTutorialsPreferences.h"
#include "ViewControllers/Onboarding/NBProgressBar.h"

void NBTipTextView::registerNib()
{
    // From top to bottom: the number at 0 to 24, the progress bar at 32 to 36, the texts from 48
    // to the view's end at 190.
    plat::NibRegistry::registerNib(NibName, [](plat::Nib& nib) {
        auto view = std::make_shared<NBTipTextView>(plat::Rect { 0, 0, NibWidth, NibHeight });
        auto number = plat::Label::create({ 0, 0, NibWidth, 24 });
        number->setFont(NBFont::mediumAppFontOfSize(18));
        number->setTextColor(plat::Color::white());
        auto container = plat::View::create({ 0, 32, NibWidth, 4 });
        auto texts = plat::Label::create({ 0, 48, NibWidth, NibHeight - 48 });
        texts->setFont(NBFont::lightAppFontOfSize(17));
        texts->setTextColor(plat::Color::white());
        texts->setNumberOfLines(0);
        view->addSubview(number);
        view->addSubview(container);
        view->addSubview(texts);
        // These members are weak: the subview list is what keeps the two labels and the container
        // alive.
        view->m_tipNumber = number;
        view->m_progressBarContainer = container;
        view->m_tipsLabel = texts;
        nib.addTopLevelObject(view);
    });
}

std::shared_ptr<NBTipTextView> NBTipTextView::loadFromNib()
{
    // A function-local static is initialised once, so repeated loads do not register the nib
    // again.
    static const bool registered = (registerNib(), true);
    (void)registered;
    auto nib = plat::NibRegistry::load(NibName);
    return nib ? nib->firstTopLevelObject<NBTipTextView>() : nullptr;
}

NBTipTextView::NBTipTextView(const plat::Rect& frame)
    : plat::View(frame)
{
}

void NBTipTextView::awakeFromNib()
{
    setBackgroundColor(plat::Color::clear());
    if (auto container = progressBarContainer())
        container->setBackgroundColor(plat::Color::clear());
    // The count already includes the tip on screen, so the first tip reads "Tip 1".
    auto completed = NBInlineTutorialsPreferences::sharedInlineTutorialsPreferences()->numberOfCompletedTips();
    if (auto number = tipNumber())
        number->setText(plat::localizedFormat(plat::resources::localizedString("Tip %d"), { completed }));
}

void NBTipTextView::setTips(std::vector<std::string> tips)
{
    m_tips = std::move(tips);
    std::string text;
    // The last text gets its blank line too: two texts A and B become A, blank line, B, blank
    // line.
    for (const auto& tip : m_tips)
        text += tip + "\n\n";
    if (auto label = tipsLabel())
        label->setText(text);
    // Without a container the texts are still stored and shown, only the bar is left out.
    auto container = progressBarContainer();
    if (!container)
        return;
    auto preferences = NBInlineTutorialsPreferences::sharedInlineTutorialsPreferences();
    auto bar = NBProgressBar::create({ { 0, 0 }, container->bounds().size });
    container->addSubview(bar);
    // With 2 tips counted out of 3, the bar shows two white segments and one dimmer one.
    bar->setTipNumber(static_cast<std::int32_t>(preferences->numberOfCompletedTips()), preferences->totalNumberOfTips());
}
