// CreateSVFactoryContent: writes the synthesizer's waveform cache files for every sample-rate
// family, so that the plug-ins read them instead of computing them.
#include <QApplication>

#include "product/folders/DataFolders.h"
#include "tools/cache-creator/CacheCreatorApp.h"

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName("CreateSVFactoryContent");
  QCoreApplication::setApplicationVersion("2.0.0.0");
  return Qoravel::CacheCreator::RunCacheCreator(app, SOLVARAVOCODER::GetProgramDataCacheFolder());
}
