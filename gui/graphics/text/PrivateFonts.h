// Font files that the process adds to the fonts it can match, as application fonts of
// fontconfig's current configuration. Each file is counted: two skins (or two plug-in
// instances) that add the same file keep it until the last of them removes it.
#pragma once

namespace Wexel::Graphics {

// True when the file is (now) among the process's fonts.
bool AddPrivateFont(const char* path);
// One use of the file fewer; the last one takes it out of the application fonts, and
// leaves every other application font, ours or not, in place. False for a file not added.
bool RemovePrivateFont(const char* path);
// How many uses of the file are counted (0: not added by us).
int GetPrivateFontCount(const char* path);

}  // namespace Wexel::Graphics
