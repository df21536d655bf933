/*
 * Renders icons through iconPixmap and icon, then checks tint, size, caching and the null results
 * for bad input. The colour checks go through tintedPixels, which counts solid pixels and also
 * fails the running test when one has the wrong colour. The last test ties the icons to the talent
 * list: a talent type whose icon name does not resolve fails there.
 */
#include "app/widgets/icons.h"
#include "app/idle_game/talent_selection_dialog.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace tallowmere;

namespace {

// Counts opaque pixels and checks that each one has the tint's colour.
int tintedPixels(const QPixmap& pm, const QColor& color) {
  const QImage image = pm.toImage().convertToFormat(QImage::Format_ARGB32);
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Partly transparent edge pixels are skipped, since rounding in premultiplied storage can
      // shift their colour slightly.
      if (c.alpha() < 255) continue;
      EXPECT_EQ(c.rgb(), color.rgb()) << x << "," << y;
      ++count;
    }
  }
  return count;
}

TEST(Icons, EveryListedNameRendersTintedAtTheScreensRatio) {
  const QColor teal(0x00, 0x96, 0x88);
  for (const char* name : icons::kAll) {
    SCOPED_TRACE(name);
    const QPixmap pm = iconPixmap(name, 24, teal, 2.0);
    ASSERT_FALSE(pm.isNull());
    // 24 logical pixels at ratio 2.0 give 24 * 2 = 48 physical ones.
    EXPECT_EQ(pm.size(), QSize(48, 48));
    EXPECT_EQ(pm.deviceIndependentSize(), QSizeF(24, 24));
    // A real shape, not a speck (chevrons are the thinnest: about 3.6 %).
    EXPECT_GT(tintedPixels(pm, teal), 48 * 48 / 40);

    const QIcon ic = icon(name, teal);
    ASSERT_FALSE(ic.isNull());
    const QPixmap fromIcon = ic.pixmap(QSize(32, 32));
    EXPECT_EQ(fromIcon.size(), QSize(32, 32));
    EXPECT_GT(tintedPixels(fromIcon, teal), 0);
  }
}

TEST(Icons, CacheKeepsColoursAndSizesApart) {
  const QPixmap red = iconPixmap(icons::kHeart, 16, Qt::red);
  // Same name and size as red, so a cache that ignored colour would return the red pixmap and fail
  // the tint check below.
  const QPixmap blue = iconPixmap(icons::kHeart, 16, Qt::blue);
  const QPixmap big = iconPixmap(icons::kHeart, 32, Qt::red);
  EXPECT_GT(tintedPixels(red, Qt::red), 0);
  EXPECT_GT(tintedPixels(blue, Qt::blue), 0);
  EXPECT_EQ(big.size(), QSize(32, 32));
  // Equal cache keys mean shared pixmap data, so the repeated request has to be answered from the
  // cache.
  EXPECT_EQ(iconPixmap(icons::kHeart, 16, Qt::red).cacheKey(), red.cacheKey());
}

TEST(Icons, UnknownNamesAndBadSizesGiveNothing) {
  EXPECT_TRUE(iconPixmap("no-such-icon", 24, Qt::white).isNull());
  EXPECT_TRUE(icon("no-such-icon", Qt::white).isNull());
  EXPECT_TRUE(iconPixmap(icons::kStar, 0, Qt::white).isNull());
}

TEST(Icons, EveryTalentTypeHasAVendoredIcon) {
  for (const Talent& t : TalentFactory::getAllTalents()) {
    SCOPED_TRACE(t.id);
    EXPECT_FALSE(iconPixmap(TalentSelectionDialog::talentIconName(t.type), 24, Qt::white).isNull());
  }
}

}  // namespace
