// How the tests talk to the host program, which makes one encrypted call in kChannel and prints nothing:
//
//   host LIBRARY VENDOR_KEY ENDING
#pragma once

namespace sorvan::test::host {

// What it does in the middle of the call, once video has arrived.
inline constexpr char kReleaseAndExit[] = "release-and-exit";
inline constexpr char kUnloadAndCallAgain[] = "unload-and-call-again";
inline constexpr char kExitWithoutRelease[] = "exit-without-release";
inline constexpr char kExitFromTheHandler[] = "exit-from-the-handler";

// Its exit status. A sanitizer's is none of these.
enum Status : int { kHadVideo = 0, kNoLibrary = 10, kNoMediaLibrary, kNoVideo, kCallStoppedAtExit };

}  // namespace sorvan::test::host
