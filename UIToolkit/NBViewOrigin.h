#pragma once

/// How a toolkit view was made. In code, its set-up runs when it is made (`create`). A nib
/// builder makes it with `createFromNib`, applies the nib's attributes, and then calls
/// `awakeFromNib()`, which runs the set-up after those attributes.
enum class NBViewOrigin {
    Code,
    Nib,
};
