#pragma once

#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTextCursor>

class QAudioOutput;
class QMediaPlayer;
class QTextDocument;
class QTimer;
class QVideoFrame;
class QVideoSink;

namespace tallowmere::editor {

// The one video of a view that has been started: it plays only after a
// click, in place of its embed's frame. Local files and http(s) links are
// played; other links, and sources Qt Multimedia cannot play or that do not
// start within the timeout, are marked failed.
class InlineVideo : public QObject {
  Q_OBJECT
 public:
  static constexpr int kStartTimeoutMs = 15000;

  explicit InlineVideo(QTextDocument* document, QObject* parent = nullptr);
  ~InlineVideo() override;

  // Starts the embed's video at position, or pauses or resumes it when it is
  // the one started.
  void toggle(int position, const QString& source);
  void stop();

  // Whether the embed at position is the started one.
  bool isActiveAt(int position) const;
  bool isPlaying() const;
  QImage frame() const { return frame_; }
  bool hasFailed(const QString& source) const { return failed_.contains(source); }

  // The player, for tests.
  QMediaPlayer* player() const { return player_; }

 signals:
  // Draw the embed again (a new frame, paused, stopped or failed).
  void changed();

 private:
  void fail();
  void takeFrame(const QVideoFrame& frame);

  QTextDocument* document_;
  QTextCursor at_;  // moves with edits
  QString source_;
  QMediaPlayer* player_ = nullptr;
  QAudioOutput* audio_ = nullptr;
  QVideoSink* sink_ = nullptr;
  QTimer* startTimeout_ = nullptr;
  QImage frame_;
  QSet<QString> failed_;
};

}  // namespace tallowmere::editor
