/*
 * Checks what the progress dialog shows and that a user cannot dismiss it. Both tests create the
 * application object first, because Qt widgets need one, and child widgets are looked up by object
 * name, so those names are part of what is tested.
 */
#include "tools/cache-creator/ProgressDialog.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>

#include "CacheCreatorTestSupport.h"
#include "tools/cache-creator/CacheCreatorApp.h"

using namespace Qoravel::CacheCreator;

TEST(ProgressDialog, ShowsTitleTextIconAndRangeWithoutCloseControls) {
  CacheCreatorTest::App();
  ProgressDialog dialog(kProgressTitle, kProgressText, 4);
  // The whole flag word is compared, so a flag added or lost fails here.
  EXPECT_EQ(int(dialog.windowFlags()), 0x02001103);
  EXPECT_EQ(dialog.objectName(), "ProgressDialog");
  EXPECT_EQ(dialog.windowTitle(), kProgressTitle);
  const auto* text = dialog.findChild<QLabel*>("labelText");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), kProgressText);
  EXPECT_TRUE(text->wordWrap());
  const auto* bar = dialog.findChild<QProgressBar*>("progressBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 4);
  dialog.setProgress(1);
  EXPECT_EQ(bar->value(), 1);

  auto* icon = dialog.findChild<QLabel*>("label");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->pixmap(Qt::ReturnByValue).size(), QSize(64, 64));

  // The icon is drawn: its centre is the dark disc, its corner transparent.
  dialog.show();
  const QImage picture = icon->grab().toImage();
  // The sample lies 20 pixels below the centre. Lightness runs from 0 to 255, so a value under 80
  // is dark.
  const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2 + 20);
  EXPECT_LT(centre.lightness(), 80);
  const QImage whole = dialog.grab().toImage();
  // The icon's geometry is in its parent's coordinates; the point is compared with the background
  // near the dialog's corner.
  EXPECT_NE(whole.pixelColor(icon->geometry().center() + QPoint(0, 20)), whole.pixelColor(5, 5));
  // Set the variable to a file path to keep a picture of the dialog.
  if (const char* shot = std::getenv("CACHE_CREATOR_SCREENSHOT")) whole.save(shot);
}

TEST(ProgressDialog, RefusesTheCloseControlAndEscape) {
  CacheCreatorTest::App();
  ProgressDialog dialog(kProgressTitle, kProgressText, 4);
  dialog.show();
  ASSERT_TRUE(dialog.isVisible());
  // close() returns false when the dialog ignores the close event.
  EXPECT_FALSE(dialog.close());
  EXPECT_TRUE(dialog.isVisible());
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // sendEvent delivers the key before it returns, so the next line sees its effect.
  QApplication::sendEvent(&dialog, &escape);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 0);
}
