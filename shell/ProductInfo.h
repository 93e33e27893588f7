#pragma once
// The product's name, version and addresses, shown by the about box and opened by the
// help commands.

inline constexpr const char *kProductTitle = "Brisklane Capture";
inline constexpr const char *kProductVersion = "1.0.0";
inline constexpr const char *kHomePageAddress = "https://brisklane.example.org/";
inline constexpr const char *kSupportMailAddress = "support@brisklane.example.org";
inline constexpr const char *kTutorialAddress = "https://brisklane.example.org/tutorial/";
// The help document beside the program.
inline constexpr const char *kHelpFileName = "BLCaptureHelp.chm";
