// A file name as the text of a document (its default title): a name may
// hold any bytes, a document's text only UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "model/code_page.h"

namespace pfsconv {

// A name that is well-formed UTF-8 stays as it is, since a name that happens
// to be valid UTF-8 is almost never meant as anything else. Any other name is
// taken as a whole to be in the code page the user chose, when one was
// chosen (`chosen`), its bytes from 0x80 up decoded through it (U+FFFD for a
// byte the code page leaves undefined); with none chosen, each part that is
// not UTF-8 becomes U+FFFD rather than a guess.
std::string FileNameText(std::string_view name, const CodePage* chosen);

}  // namespace pfsconv
