// Expected call sequences stated as short readable tables:
//   Calls{"OutAttr(2,0)", Text("Hi"), "OutBreak(1,0)"}
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct CallItem {
  CallItem(const char* call) : calls{call} {}
  CallItem(std::string call) : calls{std::move(call)} {}
  CallItem(std::vector<std::string> list) : calls(std::move(list)) {}
  std::vector<std::string> calls;
};

// One OutChar per byte of text.
std::vector<std::string> Text(std::string_view text);
// One OutCharKind(c,7) per byte: command text.
std::vector<std::string> Command(std::string_view text);
// The same call n times.
std::vector<std::string> Repeat(const std::string& call, int n);

std::vector<std::string> Calls(std::initializer_list<CallItem> items);

// The five OutAttr calls that begin every read with all attributes off.
std::vector<std::string> AllAttributesOff();

// Calls from the first one equal to `from` on (empty when none is).
std::vector<std::string> From(const std::vector<std::string>& calls, const std::string& from);
