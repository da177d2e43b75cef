#pragma once
// The application's version, as reported to analytics and attribution
// ("major.minor.patch"; raised with each release).
namespace Engine {
inline constexpr const char* APPLICATION_VERSION = "1.0.0";
inline const char* ApplicationVersion() { return APPLICATION_VERSION; }
}  // namespace Engine
