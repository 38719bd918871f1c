#pragma once

#include <cstddef>
#include <cstdint>

// The table that the build generates from res/ (see cmake/EmbedResources.cmake).
namespace plat::res::detail {

struct EmbeddedResource {
    const char* type;
    int id;
    int language;
    const std::uint8_t* data;
    std::size_t size;
};

extern const EmbeddedResource kResources[];
extern const std::size_t kResourceCount;

}  // namespace plat::res::detail
