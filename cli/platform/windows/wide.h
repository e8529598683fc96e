// UTF-8 and the UTF-16 of Windows' own calls, and its errors as errno.
#pragma once

#include <string>

namespace pfsconv::platform {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
// Sets errno from GetLastError() (or from `code`) and returns -1.
int FailWith(unsigned long code);
int Fail();

}  // namespace pfsconv::platform
