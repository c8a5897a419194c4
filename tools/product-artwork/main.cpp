// product-artwork <data folder>
// Draws the product's pictures into its factory data folder: the editor's under
// "Skins/images", the on-screen keyboard's under "Skins/Keyboard/1x" and "Skins/Keyboard/2x"
// and the About box's under "About/images". Exits with 0, or 1 after a message.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "product/views/KeyboardImages.h"
#include "tools/product-artwork/Artwork.h"

namespace {

bool Folder(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) std::fprintf(stderr, "product-artwork: %s: %s\n", path.c_str(), error.message().c_str());
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: product-artwork <data folder>\n");
    return 1;
  }
  namespace Art = SOLVARAVOCODER::Artwork;
  const std::filesystem::path data(argv[1]);
  const auto images = data / "Skins" / "images", keyboard = data / "Skins" / "Keyboard";
  const auto about = data / "About" / "images";
  if (!Folder(images) || !Folder(keyboard / "1x") || !Folder(keyboard / "2x") || !Folder(about)) return 1;
  if (!Art::WritePictures(Art::SkinPictures(), images.string()) ||
      !Art::WritePictures(Art::AboutPictures(), about.string()) ||
      !SOLVARAVOCODER::WriteKeyboardImages((keyboard / "1x").string(), 1) ||
      !SOLVARAVOCODER::WriteKeyboardImages((keyboard / "2x").string(), 2)) {
    std::fprintf(stderr, "product-artwork: a picture could not be written into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
