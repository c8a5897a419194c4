// The folders VST3 bundles are looked for in.
#pragma once

namespace Wexel::Audio::VST3Host {

// "~/.vst3;/usr/local/lib/vst3;/usr/lib/vst3", the user's folder first (left out without HOME).
const char* DefaultVST3Folders();

}  // namespace Wexel::Audio::VST3Host
