#pragma once

#include <cstddef>
#include <string_view>

namespace tolvane {

// The tokens of a decoded cipher text, cut at a delimiter ('-' in a cipher text): a view that
// moves past one token at a time. A delimiter at the start or two in a row give an empty token;
// one at the end gives no further token; the empty text has no token at all. Every reader of a
// cipher text's tokens cuts them here.
class TokenSplitter {
 public:
  explicit TokenSplitter(std::string_view text, char delimiter = '-')
      : rest_(text), delimiter_(delimiter) {}

  bool done() const { return rest_.empty(); }
  // The next token; the token and the delimiter after it leave the view. Called when done(), it
  // gives the empty token.
  std::string_view next() {
    // Plain views, not substr, whose range check raises an exception.
    const std::size_t end = rest_.find(delimiter_);
    const std::size_t size = end == std::string_view::npos ? rest_.size() : end;
    const std::string_view token(rest_.data(), size);
    rest_.remove_prefix(end == std::string_view::npos ? size : size + 1);
    return token;
  }
  // What follows the tokens taken so far.
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
  char delimiter_;
};

}  // namespace tolvane
