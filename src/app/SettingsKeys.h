// Names of the keys kept in the settings store.
#pragma once

namespace app::keys {

inline constexpr const char* kOption = "Option";
inline constexpr const char* kCheck1 = "Check1";
inline constexpr const char* kText1 = "Text1";
inline constexpr const char* kLastFolderDot = "LastFolderDot";
inline constexpr const char* kLastFolder = "LastFolder";
inline constexpr const char* kExtension = "Extension";
inline constexpr const char* kSnapshot = "Snapshot";
// Address named at the end of every failure report.
inline constexpr const char* kSupportEmail = "SupportEmail";
inline constexpr const char* kDefaultSupportEmail = "support@keldrune.example";
// The maker's web site, opened now and then at start-up.
inline constexpr const char* kMakerSite = "MakerSite";
inline constexpr const char* kDefaultMakerSite = "https://keldrune.example/corvanel";

} // namespace app::keys
