#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "plat/sys/Result.h"

namespace plat {

// Where a 64-bit ELF executable names its program interpreter (the loader the kernel starts
// it with), found in the first bytes of the file.
struct InterpreterField {
    std::size_t offset = 0;  // in the file
    std::size_t size = 0;    // the room, NUL padding included
    std::string name;
};

// The field, when the executable has one that lies within `head`; the reason else.
Result<InterpreterField> FindInterpreterField(std::span<const std::uint8_t> head);

// Names `loader` as the interpreter in `head`, padded with NUL bytes: the kernel then starts
// the program with it, and the program stays its own file. Fails, leaving `head` alone, when
// there is no field or it has no room for the name.
Status RedirectInterpreter(std::span<std::uint8_t> head, const std::string& loader);

}  // namespace plat
