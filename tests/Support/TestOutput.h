#pragma once

#include <filesystem>
#include <string_view>

namespace veldrin::test {

/// Where a test leaves pictures for a person to look at: `<build>/test-output/<suite>` (the
/// folder beside the test binaries' bin/), or `$VELDRIN_TEST_OUTPUT/<suite>` when that is set.
/// The folder exists on return.
std::filesystem::path testOutputFolder(std::string_view suite);

}
