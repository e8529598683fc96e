/*
 * Builds lists of expected host calls as strings, which tests can join with Calls and compare with
 * a recorded sequence.
 */
#include "kit/call_table.h"

#include <algorithm>

std::vector<std::string> Text(std::string_view text) {
  std::vector<std::string> out;
  // The unsigned type makes a byte such as 0x82 print as 130, not as a negative number.
  for (unsigned char c : text) out.push_back("OutChar(" + std::to_string(c) + ")");
  return out;
}

std::vector<std::string> Command(std::string_view text) {
  std::vector<std::string> out;
  for (unsigned char c : text) out.push_back("OutCharKind(" + std::to_string(c) + ",7)");
  return out;
}

std::vector<std::string> Repeat(const std::string& call, int n) {
  return std::vector<std::string>(static_cast<std::size_t>(n), call);
}

std::vector<std::string> Calls(std::initializer_list<CallItem> items) {
  std::vector<std::string> out;
  for (const CallItem& item : items) out.insert(out.end(), item.calls.begin(), item.calls.end());
  return out;
}

std::vector<std::string> AllAttributesOff() {
  return {"OutAttr(2,0)", "OutAttr(4,0)", "OutAttr(3,0)", "OutAttr(11,0)", "OutAttr(10,0)"};
}

std::vector<std::string> From(const std::vector<std::string>& calls, const std::string& from) {
  // When nothing matches, find returns end() and the result is an empty list.
  auto it = std::find(calls.begin(), calls.end(), from);
  return std::vector<std::string>(it, calls.end());
}
