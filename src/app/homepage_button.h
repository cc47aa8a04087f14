// What the homepage button (帮助, "?") opens.
#pragma once

#include <string>

namespace kelvaro {

// Clicked handler of the homepage button: the maker's page (GBK) in the default browser when
// there is one; otherwise the user guide beside the exe in the user's UI language (使用说明.txt
// for Chinese, README.txt for any other, each falling back to the other where it is missing),
// opened with the shell. `runDirectory` is the exe's folder.
void OpenHomepage(const char* homepage, const std::wstring& runDirectory);

}  // namespace kelvaro
