#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Common {

// What every usage event carries.
struct EventParameters {
    std::string product = "kavelo";
    std::string programVersion = "0.0.1.18607";
    // The runner engine's file version "a.b.c.d"; empty when it has none.
    std::string runnerVersion;
    std::uint32_t machineId = 0;
};

inline constexpr std::string_view kEngineStartCode = "UT&";
inline constexpr std::string_view kMacroRunCode = "RT&";

// The page address on the usage-experience site that stands for one event, encoded:
// base + "Dresk/UserExperience/SoftwareExperience.shtml?" + code + "P=..&VP=..&VR=..&MC=<hex>".
std::string EventAddress(std::string_view base, std::string_view code, const EventParameters& parameters);

// Encodes a parameter value so it stays one value: letters, digits and "-._~" as they
// are, white space as "+", every other byte as "%XX".
std::string EncodeQueryValue(std::string_view value);

// Encodes a whole address: letters, digits and ASCII punctuation as they are, white space
// as "+", every other byte (controls, bytes of non-ASCII UTF-8 characters) as "%XX".
std::string EncodeAddress(std::string_view address);

}  // namespace Common
