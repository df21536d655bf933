#pragma once

#include "app/app_export.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace tallowmere {

// Names of the vendored icons (assets/icons/<name>.svg, Material Design
// Icons). Use these rather than spelling names out: only these exist.
namespace icons {
// Talent types
inline constexpr const char* kHeart = "heart";                   // health
inline constexpr const char* kLightningBolt = "lightning-bolt";  // attack
inline constexpr const char* kShield = "shield";                 // defense; gear slots
inline constexpr const char* kSpeedometer = "speedometer";       // agility
inline constexpr const char* kWaterDrop = "water";               // mana
inline constexpr const char* kDumbbell = "dumbbell";             // strength
inline constexpr const char* kHand = "hand-back-right";          // dexterity
inline constexpr const char* kShieldCross = "shield-cross";      // constitution
inline constexpr const char* kHeadCog = "head-cog";              // intelligence
inline constexpr const char* kMeditation = "meditation";         // wisdom
inline constexpr const char* kSmile = "emoticon-happy";          // charisma
// General
inline constexpr const char* kStar = "star";
inline constexpr const char* kStarOutline = "star-outline";
inline constexpr const char* kStars = "creation";
inline constexpr const char* kInformation = "information";
inline constexpr const char* kSouls = "dots-hexagon";  // a cluster of dots
inline constexpr const char* kLockOpen = "lock-open-variant";
inline constexpr const char* kFeedback = "message-alert";
inline constexpr const char* kExportByTag = "tag-arrow-up";
inline constexpr const char* kImport = "tray-arrow-down";
// Editor
inline constexpr const char* kUndo = "undo";
inline constexpr const char* kRedo = "redo";
inline constexpr const char* kBold = "format-bold";
inline constexpr const char* kItalic = "format-italic";
inline constexpr const char* kUnderline = "format-underline";
inline constexpr const char* kStrike = "format-strikethrough-variant";
inline constexpr const char* kInlineCode = "code-tags";
inline constexpr const char* kSubscript = "format-subscript";
inline constexpr const char* kSuperscript = "format-superscript";
inline constexpr const char* kTextColor = "format-color-text";
inline constexpr const char* kBackgroundColor = "format-color-fill";
inline constexpr const char* kClearFormat = "format-clear";
inline constexpr const char* kImage = "image";
inline constexpr const char* kVideo = "video";
inline constexpr const char* kNumberedList = "format-list-numbered";
inline constexpr const char* kBulletedList = "format-list-bulleted";
inline constexpr const char* kCheckList = "format-list-checks";
inline constexpr const char* kCodeBlock = "code-braces";
inline constexpr const char* kQuote = "format-quote-close";
inline constexpr const char* kIndentIncrease = "format-indent-increase";
inline constexpr const char* kIndentDecrease = "format-indent-decrease";
inline constexpr const char* kLink = "link-variant";
inline constexpr const char* kLinkOff = "link-variant-off";
inline constexpr const char* kSearch = "magnify";
inline constexpr const char* kSave = "content-save";
inline constexpr const char* kBack = "arrow-left";
inline constexpr const char* kPen = "pencil";
inline constexpr const char* kGamepad = "gamepad-variant";
inline constexpr const char* kCamera = "camera";
inline constexpr const char* kFolderImage = "folder-image";
inline constexpr const char* kChevronUp = "chevron-up";
inline constexpr const char* kChevronDown = "chevron-down";
inline constexpr const char* kClose = "close";
inline constexpr const char* kFontFamily = "format-font";
inline constexpr const char* kFontSize = "format-size";
inline constexpr const char* kHeader = "format-header-pound";
inline constexpr const char* kPlay = "play-circle";
inline constexpr const char* kImageBroken = "image-broken-variant";

inline constexpr const char* kAll[] = {
    kHeart,
    kLightningBolt,
    kShield,
    kSpeedometer,
    kWaterDrop,
    kDumbbell,
    kHand,
    kShieldCross,
    kHeadCog,
    kMeditation,
    kSmile,
    kStar,
    kStarOutline,
    kStars,
    kInformation,
    kSouls,
    kLockOpen,
    kFeedback,
    kExportByTag,
    kImport,
    kUndo,
    kRedo,
    kBold,
    kItalic,
    kUnderline,
    kStrike,
    kInlineCode,
    kSubscript,
    kSuperscript,
    kTextColor,
    kBackgroundColor,
    kClearFormat,
    kImage,
    kVideo,
    kNumberedList,
    kBulletedList,
    kCheckList,
    kCodeBlock,
    kQuote,
    kIndentIncrease,
    kIndentDecrease,
    kLink,
    kLinkOff,
    kSearch,
    kSave,
    kBack,
    kPen,
    kGamepad,
    kCamera,
    kFolderImage,
    kChevronUp,
    kChevronDown,
    kClose,
    kFontFamily,
    kFontSize,
    kHeader,
    kPlay,
    kImageBroken,
};
}  // namespace icons

// UI thread only (pixmaps and their cache).

// The named icon in one flat colour, crisp at any size (rendered from the SVG
// on demand). An unknown name gives a null icon.
APP_EXPORT QIcon icon(const QString& name, const QColor& color);
inline QIcon icon(const char* name, const QColor& color) {
  return icon(QString::fromLatin1(name), color);
}

// The named icon as a square pixmap of logicalSize device-independent pixels
// for a screen of the given device pixel ratio, in one flat colour. Cached by
// name, size, colour and ratio. An unknown name gives a null pixmap.
APP_EXPORT QPixmap iconPixmap(const QString& name, int logicalSize, const QColor& color,
                              qreal dpr = 1);
inline QPixmap iconPixmap(const char* name, int logicalSize, const QColor& color, qreal dpr = 1) {
  return iconPixmap(QString::fromLatin1(name), logicalSize, color, dpr);
}

// A fixed-size square showing one tinted icon, drawn for the screen it is on.
class APP_EXPORT IconLabel : public QWidget {
  Q_OBJECT
 public:
  IconLabel(const QString& name, int logicalSize, const QColor& color, QWidget* parent = nullptr);
  IconLabel(const char* name, int logicalSize, const QColor& color, QWidget* parent = nullptr)
      : IconLabel(QString::fromLatin1(name), logicalSize, color, parent) {}

  QString iconName() const { return name_; }
  QColor color() const { return color_; }
  void setColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
  int size_;
  QColor color_;
};

namespace icons {
using tallowmere::icon;
using tallowmere::iconPixmap;
}  // namespace icons

}  // namespace tallowmere
