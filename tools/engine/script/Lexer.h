#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plat/sys/Result.h"

namespace Morvane {

enum class TokenKind {
    Number,    // 42, 0xFF8000
    Text,      // "a \"quoted\" text"
    Name,      // a word: a variable, a function, and, or, not, in, tolerance...
    Variable,  // $name or ${name}
    Template,  // references run together with more: ${base}00, $a$b
    Symbol,    // + - * / % & == != < <= > >= ( ) ,
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;     // the name, the symbol or the text's content
    long long number = 0;
    std::size_t begin = 0;  // where the token starts in the line
    std::size_t end = 0;    // just past it
    bool spaceBefore = false;
    bool spaceAfter = false;
};

// Cuts the arguments of one line into tokens, ending with an End token. Errors name what is
// wrong without the line number, which the caller knows.
plat::Result<std::vector<Token>> Tokenize(std::string_view text);

}  // namespace Morvane
