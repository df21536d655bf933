// Draws the program's artwork: the two idle sprite strips, the logo and the
// program's icon (the logo's seal at the icon theme's sizes).
//
//   app_generate_artwork [assets/images]
//
// Everything is drawn with QPainter from code, so the pictures can be
// regenerated and changed without any outside files. Strips are six frames of
// 100 x 100 on a transparent background, shown at twice their size on a dark
// scene: thick outlines and simple shading keep them readable there.
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cmath>
#include <functional>

namespace {

constexpr int kFrames = 6;
constexpr int kFrameSize = 100;
constexpr double kPi = 3.14159265358979323846;

QColor hex(const char* name) { return QColor(QString::fromLatin1(name)); }

// Fills a shape and outlines it; the outline is what keeps it clean at 2x.
void shape(QPainter& p, const QPainterPath& path, const QBrush& fill,
           const QColor& outline = hex("#15151c"), double width = 1.6) {
  p.setPen(QPen(outline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(fill);
  p.drawPath(path);
}

QPainterPath ellipse(QPointF centre, double rx, double ry) {
  QPainterPath path;
  path.addEllipse(centre, rx, ry);
  return path;
}

QPainterPath polygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  path.addPolygon(QPolygonF(QList<QPointF>(points)));
  path.closeSubpath();
  return path;
}

// A limb as a rounded capsule from a to b.
QPainterPath capsule(QPointF a, QPointF b, double width) {
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setCapStyle(Qt::RoundCap);
  QPainterPath line;
  line.moveTo(a);
  line.lineTo(b);
  return stroker.createStroke(line).simplified();
}

QLinearGradient shade(QPointF from, QPointF to, const QColor& light, const QColor& dark) {
  QLinearGradient g(from, to);
  g.setColorAt(0, light);
  g.setColorAt(1, dark);
  return g;
}

// Breathing: 0 at frame 0, deepest at frame 3, back by frame 6 (a smooth loop).
double breath(int frame) {
  const double s = std::sin(kPi * frame / kFrames);
  return s * s;
}
// Sway: one full swing over the loop, a quarter cycle behind the breath.
double sway(int frame) { return std::sin(2 * kPi * frame / kFrames); }

// ---------------------------------------------------------------- soldier --

namespace soldier {

const QColor outline = hex("#14161d");
const QColor steelLight = hex("#eef2f7");
const QColor steel = hex("#a9b3c1");
const QColor steelDark = hex("#5b6574");
const QColor cloth = hex("#2f63c0");
const QColor clothDark = hex("#1b3a7a");
const QColor skin = hex("#f2c69b");
const QColor skinDark = hex("#c98c5e");
const QColor plume = hex("#e0402f");
const QColor plumeDark = hex("#97221a");
const QColor leather = hex("#7b4b27");
const QColor leatherDark = hex("#4d2c15");
const QColor gold = hex("#f0c04a");
const QColor goldDark = hex("#a87a1c");

void leg(QPainter& p, double x, double top, bool back) {
  const QColor tint = back ? steelDark : steel;
  // Thigh in cloth, greave in steel, boot in leather.
  shape(p, capsule({x, top}, {x, top + 14}, 9),
        shade({x - 5, 0}, {x + 5, 0}, back ? clothDark : cloth, clothDark), outline);
  shape(p,
        polygon({{x - 4.5, top + 12}, {x + 4.5, top + 12}, {x + 4, top + 22}, {x - 4, top + 22}}),
        shade({x - 5, 0}, {x + 5, 0}, back ? steel : steelLight, tint), outline);
  QPainterPath boot;
  boot.moveTo(x - 5, top + 21);
  boot.lineTo(x + 4.5, top + 21);
  boot.quadTo(x + 11, top + 23, x + 11, top + 27);
  boot.lineTo(x - 5, top + 27);
  boot.closeSubpath();
  shape(p, boot, back ? leatherDark : leather, outline);
}

void sword(QPainter& p, QPointF hand, double angleDeg) {
  p.save();
  p.translate(hand);
  p.rotate(angleDeg);
  // Drawn pointing up along -y from the grip at the origin.
  QPainterPath blade;
  blade.moveTo(-2.6, -5);
  blade.lineTo(-2.6, -36);
  blade.lineTo(0, -42);
  blade.lineTo(2.6, -36);
  blade.lineTo(2.6, -5);
  blade.closeSubpath();
  shape(p, blade, shade({-3, 0}, {3, 0}, steelLight, steel), outline, 1.4);
  p.setPen(QPen(steelDark, 0.9));
  p.drawLine(QPointF(0, -7), QPointF(0, -37));                        // fuller
  shape(p, capsule({0, 3}, {0, 9}, 3.2), leatherDark, outline, 1.2);  // grip
  shape(p, capsule({-7, -3.5}, {7, -3.5}, 3.4), shade({0, -5}, {0, -2}, gold, goldDark), outline,
        1.2);                                                // guard
  shape(p, ellipse({0, 11}, 2.6, 2.6), gold, outline, 1.2);  // pommel
  p.restore();
}

void shield(QPainter& p, QPointF c) {
  shape(p, ellipse(c, 15.5, 15.5),
        shade(c + QPointF(-10, -10), c + QPointF(12, 12), steel, steelDark), outline, 1.8);
  QRadialGradient face(c + QPointF(-4, -5), 16);
  face.setColorAt(0, hex("#4a82e0"));
  face.setColorAt(1, clothDark);
  shape(p, ellipse(c, 12.5, 12.5), face, outline, 1.0);
  // A gold cross on the face and a boss in the middle.
  p.setPen(Qt::NoPen);
  p.setBrush(gold);
  p.drawRect(QRectF(c.x() - 1.6, c.y() - 11, 3.2, 22));
  p.drawRect(QRectF(c.x() - 11, c.y() - 1.6, 22, 3.2));
  shape(p, ellipse(c, 4, 4), shade(c + QPointF(-3, -3), c + QPointF(3, 3), steelLight, steelDark),
        outline, 1.2);
}

void draw(QPainter& p, int frame) {
  const double b = breath(frame);
  const double s = sway(frame);
  const double bob = 1.6 * b;  // torso and head sink as the breath goes out
  const double headBob = 1.9 * b;

  // Shadow on the ground.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 70));
  p.drawEllipse(QPointF(50, 95), 24 - b, 3.2);

  // Shield on the far arm, behind the body.
  shield(p, {32, 58 + bob * 1.1});

  leg(p, 43, 68, true);
  leg(p, 55, 68, false);

  // Tunic skirt below the breastplate.
  shape(p, polygon({{38, 62 + bob}, {62, 62 + bob}, {66, 78 + bob * 0.5}, {34, 78 + bob * 0.5}}),
        shade({34, 0}, {66, 0}, cloth, clothDark), outline);

  // Breastplate.
  QPainterPath chest;
  chest.moveTo(37, 45 + bob);
  chest.quadTo(50, 40 + bob, 63, 45 + bob);
  chest.quadTo(66, 58 + bob, 61, 68 + bob);
  chest.lineTo(39, 68 + bob);
  chest.quadTo(34, 58 + bob, 37, 45 + bob);
  chest.closeSubpath();
  shape(p, chest, shade({36, 44 + bob}, {64, 66 + bob}, steelLight, steelDark), outline, 1.8);
  p.setPen(QPen(QColor(255, 255, 255, 150), 1.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(42, 49 + bob), QPointF(45, 60 + bob));  // highlight
  // Belt and buckle.
  shape(p, polygon({{38.5, 64 + bob}, {61.5, 64 + bob}, {61, 68.5 + bob}, {39, 68.5 + bob}}),
        leather, outline, 1.2);
  shape(p, QPainterPath([&] {
          QPainterPath r;
          r.addRect(QRectF(51, 63.6 + bob, 5, 5.4));
          return r;
        }()),
        gold, outline, 1.0);

  // Head: neck, face, helmet with a nose guard and a plume.
  const double hy = 30 + headBob;
  shape(p, capsule({51, hy + 8}, {51, hy + 13}, 8), skinDark, outline);
  QPainterPath face;
  face.moveTo(43, hy - 2);
  face.quadTo(60, hy - 6, 61, hy + 3);
  face.quadTo(62, hy + 7, 59.5, hy + 8);  // nose
  face.quadTo(58, hy + 13, 52, hy + 13);
  face.quadTo(44, hy + 12, 43, hy + 4);
  face.closeSubpath();
  shape(p, face, shade({45, 0}, {61, 0}, skinDark, skin), outline);

  QPainterPath plumePath;
  plumePath.moveTo(50, hy - 12);
  plumePath.cubicTo(44 - 1.5 * s, hy - 22, 34 - 2.5 * s, hy - 18, 30 - 3 * s, hy - 8);
  plumePath.cubicTo(36 - 2 * s, hy - 12, 42, hy - 12, 47, hy - 8);
  plumePath.closeSubpath();
  shape(p, plumePath, shade({30, hy - 20}, {50, hy - 8}, plume, plumeDark), outline, 1.4);

  QPainterPath helmet;
  helmet.moveTo(40.5, hy + 7);  // neck guard at the back
  helmet.lineTo(40, hy - 2);
  helmet.quadTo(41, hy - 13, 51, hy - 13.5);
  helmet.quadTo(61, hy - 13, 62, hy - 3);
  helmet.lineTo(48.5, hy - 3);  // open face below the brim
  helmet.lineTo(47.5, hy + 8);
  helmet.quadTo(43, hy + 9.5, 40.5, hy + 7);
  helmet.closeSubpath();
  shape(p, helmet, shade({41, hy - 12}, {60, hy + 4}, steelLight, steelDark), outline, 1.8);
  shape(p, polygon({{57.6, hy - 3.5}, {60, hy - 3.5}, {59.6, hy + 4.5}, {58.2, hy + 4.5}}), steel,
        outline, 1.0);  // nose guard
  p.setPen(QPen(QColor(255, 255, 255, 170), 1.3, Qt::SolidLine, Qt::RoundCap));
  p.drawArc(QRectF(44, hy - 11, 12, 10), 100 * 16, 60 * 16);           // shine
  shape(p, ellipse({55, hy + 1.2}, 1.2, 1.5), outline, outline, 0.5);  // eye
  p.setPen(QPen(skinDark, 1.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(53.5, hy + 9.5), QPointF(57, hy + 9.2));  // mouth

  // Sword arm in front: shoulder plate, arm, sword, fist over the grip.
  const QPointF shoulder(57, 50 + bob);
  const QPointF elbow(64, 58 + bob);
  const QPointF hand(69, 62 + bob * 0.8);
  shape(p, capsule(shoulder, elbow, 8), shade({54, 0}, {68, 0}, cloth, clothDark), outline);
  shape(p, capsule(elbow, hand, 7.5), shade({60, 0}, {72, 0}, steelLight, steelDark), outline);
  sword(p, hand + QPointF(0.5, -1), 38 + 3.5 * s);
  shape(p, ellipse(hand, 4.2, 4),
        shade(hand - QPointF(3, 3), hand + QPointF(3, 3), leather, leatherDark), outline, 1.4);
  shape(p, ellipse(shoulder + QPointF(0, -0.5), 6.5, 5.2),
        shade(shoulder - QPointF(6, 6), shoulder + QPointF(6, 6), steelLight, steelDark), outline,
        1.6);
}

}  // namespace soldier

// -------------------------------------------------------------------- orc --

namespace orc {

const QColor outline = hex("#121a0e");
const QColor skinLight = hex("#9acb62");
const QColor skin = hex("#6da344");
const QColor skinDark = hex("#416d27");
const QColor leather = hex("#80532c");
const QColor leatherDark = hex("#4e3018");
const QColor cloth = hex("#5b4a7a");
const QColor clothDark = hex("#372b4e");
const QColor steelLight = hex("#e6ebf0");
const QColor steel = hex("#9aa4af");
const QColor steelDark = hex("#56606b");
const QColor wood = hex("#8b5a2b");
const QColor woodDark = hex("#55351a");
const QColor tusk = hex("#f6f0d8");
const QColor eye = hex("#ffd02e");
const QColor hair = hex("#1f1d1a");

void leg(QPainter& p, double x, double top, bool back) {
  shape(p, capsule({x, top}, {x - 1, top + 15}, 12),
        shade({x - 6, 0}, {x + 6, 0}, back ? clothDark : cloth, clothDark), outline);
  shape(p, capsule({x - 1, top + 14}, {x - 1.5, top + 21}, 9.5),
        shade({x - 6, 0}, {x + 5, 0}, back ? skinDark : skin, skinDark), outline);
  QPainterPath foot;  // bare foot, toes to the left
  foot.moveTo(x + 5, top + 20);
  foot.lineTo(x + 5, top + 27);
  foot.lineTo(x - 12, top + 27);
  foot.quadTo(x - 12, top + 21, x - 5, top + 20);
  foot.closeSubpath();
  shape(p, foot, back ? skinDark : skin, outline);
}

void axe(QPainter& p, QPointF hand, double angleDeg) {
  p.save();
  p.translate(hand);
  p.rotate(angleDeg);
  // Handle runs up along -y from the hand; the head sits at the top, edge to the left.
  shape(p, capsule({0, 14}, {0, -40}, 4.6), shade({-3, 0}, {3, 0}, wood, woodDark), outline, 1.4);
  QPainterPath head;
  head.moveTo(2, -40);
  head.lineTo(-4, -38);
  head.cubicTo(-9, -44, -15, -44, -17, -41);
  head.cubicTo(-20.5, -35, -20.5, -27, -17, -21);
  head.cubicTo(-15, -18, -9, -19, -4, -25);
  head.lineTo(2, -24);
  head.closeSubpath();
  shape(p, head, shade({-20, -42}, {2, -22}, steelLight, steelDark), outline, 1.6);
  // The sharpened edge catches the light.
  QPainterPath edge;
  edge.moveTo(-16.2, -39.5);
  edge.cubicTo(-19, -34, -19, -28, -16.2, -22.5);
  p.setPen(QPen(QColor(255, 255, 255, 200), 1.4, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(edge);
  shape(p, capsule({0, -41}, {0, -23}, 5), steelDark, outline, 1.2);  // socket
  shape(p, ellipse({0, 15}, 2.8, 2.8), steelDark, outline, 1.1);      // butt cap
  p.restore();
}

void draw(QPainter& p, int frame) {
  const double b = breath(frame);
  const double s = sway(frame);
  const double bob = 2.2 * b;
  const double headBob = 2.6 * b;
  p.translate(5, 0);  // leave room for the axe head on the left

  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 70));
  p.drawEllipse(QPointF(50, 95), 27 - b, 3.4);

  // Far arm: hangs at the back, a clenched fist.
  const QPointF backShoulder(66, 49 + bob);
  shape(p, capsule(backShoulder, {72, 62 + bob}, 11), skinDark, outline);
  shape(p, capsule({72, 62 + bob}, {71, 73 + bob * 0.7}, 9.5), skinDark, outline);
  shape(p, ellipse({71, 75 + bob * 0.7}, 5.5, 5), skinDark, outline);

  leg(p, 61, 66, true);
  leg(p, 45, 66, false);

  // Loincloth and belt.
  shape(p, polygon({{35, 64 + bob}, {69, 64 + bob}, {67, 78 + bob * 0.4}, {37, 78 + bob * 0.4}}),
        shade({35, 0}, {69, 0}, cloth, clothDark), outline);

  // Torso: broad, hunched forward (to the left), belly round.
  QPainterPath torso;
  torso.moveTo(36, 47 + bob);
  torso.quadTo(52, 36 + bob, 70, 45 + bob);
  torso.quadTo(75, 57 + bob, 68, 68 + bob);
  torso.lineTo(36, 68 + bob);
  torso.quadTo(28, 60 + bob, 36, 47 + bob);
  torso.closeSubpath();
  QRadialGradient body(QPointF(44, 50 + bob), 32);
  body.setColorAt(0, skinLight);
  body.setColorAt(0.55, skin);
  body.setColorAt(1, skinDark);
  shape(p, torso, body, outline, 1.8);
  // Leather vest over the back and a strap across the chest.
  QPainterPath vest;
  vest.moveTo(56, 42 + bob);
  vest.quadTo(66, 42 + bob, 70, 45 + bob);
  vest.quadTo(75, 57 + bob, 68, 68 + bob);
  vest.lineTo(58, 68 + bob);
  vest.quadTo(61, 55 + bob, 56, 42 + bob);
  vest.closeSubpath();
  shape(p, vest, shade({56, 0}, {72, 0}, leather, leatherDark), outline, 1.4);
  shape(p, capsule({62, 45 + bob}, {40, 64 + bob}, 4), leatherDark, outline, 1.1);
  // Belt.
  shape(p, polygon({{35, 63 + bob}, {69, 63 + bob}, {68.5, 68 + bob}, {35.5, 68 + bob}}),
        leatherDark, outline, 1.2);
  shape(p, ellipse({48, 65.5 + bob}, 3, 3), steel, outline, 1.0);

  // Axe arm: the upper arm and shoulder pad sit behind the jutting head.
  const QPointF shoulder(43, 53 + bob);
  const QPointF elbow(31, 59 + bob);
  const QPointF hand(27, 67 + bob * 0.8);
  shape(p, capsule(shoulder, elbow, 12), shade({26, 0}, {44, 0}, skinLight, skin), outline);
  shape(p, polygon({{38, 50 + bob}, {42, 41 + bob}, {46, 49 + bob}}), steel, outline, 1.2);
  shape(p, ellipse(shoulder + QPointF(0, -2), 7.5, 5.5),
        shade(shoulder - QPointF(7, 7), shoulder + QPointF(7, 7), steelLight, steelDark), outline,
        1.6);

  // Head: low and forward, heavy jaw, tusks, a pointed ear at the back.
  const double hy = 37 + headBob;
  QPainterPath ear;
  ear.moveTo(49, hy - 4);
  ear.lineTo(61, hy - 9);
  ear.lineTo(52, hy + 3);
  ear.closeSubpath();
  shape(p, ear, shade({49, 0}, {61, 0}, skin, skinDark), outline, 1.4);
  QPainterPath head;
  head.moveTo(50, hy - 9);
  head.quadTo(41, hy - 15, 32, hy - 8);
  head.quadTo(28, hy - 4, 29, hy);  // brow and snout
  head.quadTo(25, hy + 2, 27, hy + 5);
  head.quadTo(27, hy + 12, 36, hy + 13);  // jaw
  head.quadTo(48, hy + 13, 52, hy + 5);
  head.quadTo(54, hy - 3, 50, hy - 9);
  head.closeSubpath();
  QRadialGradient headShade(QPointF(36, hy - 5), 20);
  headShade.setColorAt(0, skinLight);
  headShade.setColorAt(0.6, skin);
  headShade.setColorAt(1, skinDark);
  shape(p, head, headShade, outline, 1.8);
  // Mohawk.
  QPainterPath tuft;
  tuft.moveTo(36, hy - 11);
  tuft.quadTo(42, hy - 21 - s, 52, hy - 17 - s);
  tuft.quadTo(48, hy - 13, 50, hy - 9);
  tuft.quadTo(43, hy - 13, 36, hy - 11);
  tuft.closeSubpath();
  shape(p, tuft, hair, outline, 1.2);
  // Brow ridge, glowing eye, nostril, mouth line.
  p.setPen(QPen(outline, 2.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(30.5, hy - 3.5), QPointF(38, hy - 2));
  shape(p, ellipse({34, hy - 0.5}, 2.1, 1.6), eye, outline, 0.9);
  p.setPen(Qt::NoPen);
  p.setBrush(outline);
  p.drawEllipse(QPointF(33.6, hy - 0.4), 0.8, 0.9);
  p.drawEllipse(QPointF(27.6, hy + 2.8), 0.9, 0.7);
  p.setPen(QPen(outline, 1.2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  QPainterPath mouth;
  mouth.moveTo(29, hy + 8);
  mouth.quadTo(35, hy + 9.5, 40, hy + 8);
  p.drawPath(mouth);
  // Tusks from the lower jaw.
  shape(p, polygon({{29.2, hy + 8.4}, {33.2, hy + 8.6}, {30.2, hy + 2.2}}), tusk, outline, 1.0);
  shape(p, polygon({{35.4, hy + 8.9}, {39.4, hy + 8.7}, {36.6, hy + 3.2}}), tusk, outline, 1.0);

  // Forearm, axe and the fist over the handle in front of everything.
  shape(p, capsule(elbow, hand, 10), shade({22, 0}, {34, 0}, skinLight, skin), outline);
  shape(p, capsule(elbow + (hand - elbow) * 0.35, elbow + (hand - elbow) * 0.75, 10.5), leather,
        outline, 1.2);  // bracer
  axe(p, hand, -14 - 4 * s);
  shape(p, ellipse(hand, 5.6, 5.2),
        shade(hand - QPointF(4, 4), hand + QPointF(4, 4), skinLight, skin), outline, 1.5);
}

}  // namespace orc

// Figures are drawn about 82 tall with their feet at y 95, then scaled. A
// detail above 1 draws the same strip with that many pixels per pixel, for
// high-density screens (the name@Nx.png next to name.png).
QImage strip(const std::function<void(QPainter&, int)>& draw, double scale, int detail = 1) {
  QImage image(kFrames * kFrameSize * detail, kFrameSize * detail,
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  for (int i = 0; i < kFrames; ++i) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(detail, detail);
    p.setClipRect(i * kFrameSize, 0, kFrameSize, kFrameSize);
    p.translate(i * kFrameSize, 0);
    // The scene puts the agility and mana bars at y 137 of the doubled frame,
    // so the figure stands in the top two thirds: feet at y 66.
    p.translate(50, 66);
    p.scale(scale, scale);
    p.translate(-50, -95);
    draw(p, i);
  }
  return image;
}

// ------------------------------------------------------------------- logo --

void flame(QPainter& p, QPointF base, double height) {
  auto tongue = [&](double h, double w) {
    QPainterPath path;
    path.moveTo(base);
    path.cubicTo(base + QPointF(-w, -h * 0.15), base + QPointF(-w * 0.7, -h * 0.65),
                 base + QPointF(w * 0.1, -h));
    path.cubicTo(base + QPointF(w * 0.35, -h * 0.65), base + QPointF(w, -h * 0.3), base);
    path.closeSubpath();
    return path;
  };
  QPainterPath glowShape = tongue(height * 1.05, height * 0.5);
  QRadialGradient glow(base + QPointF(0, -height * 0.45), height * 1.1);
  glow.setColorAt(0, QColor(255, 190, 80, 120));
  glow.setColorAt(1, QColor(255, 120, 30, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(base + QPointF(0, -height * 0.45), height * 1.1, height * 1.0);
  QLinearGradient outer(base, base + QPointF(0, -height));
  outer.setColorAt(0, hex("#ff7a1a"));
  outer.setColorAt(0.6, hex("#ffb52e"));
  outer.setColorAt(1, hex("#ffdf6b"));
  shape(p, glowShape, outer, hex("#7a2e05"), 1.6);
  QLinearGradient inner(base, base + QPointF(0, -height * 0.6));
  inner.setColorAt(0, hex("#fff3c4"));
  inner.setColorAt(1, hex("#ffe27a"));
  p.setPen(Qt::NoPen);
  p.setBrush(inner);
  QPainterPath core;
  core.moveTo(base + QPointF(0, -2));
  core.cubicTo(base + QPointF(-height * 0.22, -height * 0.15),
               base + QPointF(-height * 0.12, -height * 0.45), base + QPointF(0, -height * 0.6));
  core.cubicTo(base + QPointF(height * 0.12, -height * 0.4),
               base + QPointF(height * 0.2, -height * 0.15), base + QPointF(0, -2));
  p.drawPath(core);
}

// The emblem: a round seal with a candle and its flame, in a 120 x 120 box.
// Small copies (the program's icon at 16 to 32 pixels) leave out the fine
// inner ring and the drip, which would only blur there.
void seal(QPainter& p, bool small = false) {
  const QPointF c(60, 60);
  QRadialGradient face(c + QPointF(-10, -14), 60);
  face.setColorAt(0, hex("#3b3346"));
  face.setColorAt(1, hex("#17141d"));
  shape(p, ellipse(c, 52, 52), face, hex("#d9a441"), small ? 7.0 : 3.0);
  if (!small) {
    p.setPen(QPen(QColor(217, 164, 65, 110), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 46, 46);
  }
  // Candle body with a drip of tallow.
  QPainterPath candle;
  candle.moveTo(47, 54);
  candle.quadTo(60, 50, 73, 54);
  candle.lineTo(73, 95);
  candle.quadTo(60, 99, 47, 95);
  candle.closeSubpath();
  shape(p, candle, shade({47, 0}, {73, 0}, hex("#fff6df"), hex("#d6c39a")), hex("#3a2a12"),
        small ? 4.0 : 1.8);
  if (small) {
    flame(p, {60, 50}, 40);
    return;
  }
  QPainterPath drip;
  drip.moveTo(52, 54);
  drip.quadTo(51, 66, 53, 68);
  drip.quadTo(56, 70, 56, 64);
  drip.lineTo(56, 53);
  p.setPen(QPen(hex("#3a2a12"), 1.2));
  p.setBrush(hex("#fffaf0"));
  p.drawPath(drip);
  p.setPen(QPen(hex("#2a1d0c"), 2.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(60, 53), QPointF(60, 47));  // wick
  flame(p, {60, 48}, 36);
}

// The program's icon: the seal filling a square of the given size.
QImage icon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const bool small = size <= 32;
  // The seal's ring (radius 52, outline included) touches the edges.
  const double reach = small ? 55.5 : 53.5;
  p.scale(size / (2 * reach), size / (2 * reach));
  p.translate(reach - 60, reach - 60);
  // The flame's glow reaches past the ring; an icon ends at the ring.
  p.setClipPath(ellipse({60, 60}, reach, reach));
  seal(p, small);
  p.end();
  return image;
}

QImage logo(int detail = 1) {
  QImage image(460 * detail, 120 * detail, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(detail, detail);
  seal(p);

  // Word mark: outlined, with a warm gradient; readable on dark grey.
  QFont font(QStringLiteral("P052"));
  font.setPixelSize(62);
  font.setBold(true);
  QPainterPath text;
  text.addText(0, 0, font, QStringLiteral("TallowMere"));
  const QRectF bounds = text.boundingRect();
  const double scale = std::min(1.0, 320.0 / bounds.width());
  QTransform place;
  place.translate(126, 60 - (bounds.top() + bounds.height() / 2) * scale);
  place.scale(scale, scale);
  text = place.map(text);
  const QRectF placed = text.boundingRect();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 110));
  p.drawPath(text.translated(2, 3));  // drop shadow
  QLinearGradient warm(placed.topLeft(), placed.bottomLeft());
  warm.setColorAt(0, hex("#fff1c8"));
  warm.setColorAt(0.55, hex("#f4c65a"));
  warm.setColorAt(1, hex("#d48a22"));
  shape(p, text, warm, hex("#3b2208"), 2.0);
  p.end();
  return image;
}

bool save(const QImage& image, const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  if (!image.save(path, "PNG")) {
    QTextStream(stderr) << "cannot write " << path << "\n";
    return false;
  }
  QTextStream(stdout) << "wrote " << path << " (" << image.width() << " x " << image.height()
                      << ")\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("assets/images");
  bool ok = true;
  // Each picture also at 2 and 4 pixels per pixel: the scene draws a strip
  // at twice its size, so a 200 % screen needs four.
  for (int detail : {1, 2, 4}) {
    const QString suffix =
        detail == 1 ? QStringLiteral(".png") : QStringLiteral("@%1x.png").arg(detail);
    ok = save(strip(soldier::draw, 0.76, detail),
              out + QStringLiteral("/characters/soldier/Soldier-Idle") + suffix) &&
         ok;
    ok = save(strip(orc::draw, 0.8, detail),
              out + QStringLiteral("/characters/orc/Orc-Idle") + suffix) &&
         ok;
    if (detail <= 2)
      ok = save(logo(detail), out + QStringLiteral("/tallowmere-logo") + suffix) && ok;
  }
  // The icon at the sizes of the desktop's icon theme.
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    ok = save(icon(size), out + QStringLiteral("/icon/tallowmere-%1.png").arg(size)) && ok;
  }
  return ok ? 0 : 1;
}
