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

// What the help commands say when the desktop has no program for the help file or the
// tutorial's address (the address follows the second text).
inline constexpr const char *kNoHelpViewerText = "没有可以打开帮助文件的程序。\r\r请安装能阅读 CHM 帮助文件的程序。";
inline constexpr const char *kNoBrowserText = "没有可以打开网页的程序。\r\r请安装网页浏览器，或在其它电脑上打开教程网址：\r";
