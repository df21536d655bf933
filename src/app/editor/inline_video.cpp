/*
 * Plays one video at a time in place of its embed: toggle() starts the player, the sink hands each
 * frame to takeFrame(), and changed() asks the view to draw again. at_ and source_ together say
 * which embed is started, and both are cleared by stop(). Errors and timeouts go through fail(),
 * which remembers the source. The player and its helpers are built at the first playable source
 * and reused afterwards.
 */
#include "app/editor/inline_video.h"

#include "app/editor/image_limits.h"
#include "app/editor/image_store.h"
#include "app/platform/media_folder.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

namespace tallowmere::editor {

InlineVideo::InlineVideo(QTextDocument* document, QObject* parent)
    : QObject(parent), document_(document) {}

InlineVideo::~InlineVideo() {
  if (player_) player_->stop();
}

bool InlineVideo::isActiveAt(int position) const {
  return !at_.isNull() && !source_.isEmpty() && at_.position() == position;
}

bool InlineVideo::isPlaying() const {
  return player_ && player_->playbackState() == QMediaPlayer::PlayingState;
}

void InlineVideo::toggle(int position, const QString& source) {
  if (isActiveAt(position) && source == source_ && player_) {
    if (isPlaying()) {
      player_->pause();
    } else {
      player_->play();
    }
    emit changed();
    return;
  }
  stop();
  QUrl url;
  if (ImageStore::isRemote(source)) {
    url = QUrl(source);
  } else if (source.startsWith(u'/')) {
    url = QUrl::fromLocalFile(MediaFolder::locate(source, MediaFolder::path()));
  }
  // Set before the checks, because fail() records source_ as the one that failed.
  at_ = QTextCursor(document_);
  at_.setPosition(position);
  source_ = source;
  // A device or a FIFO named as a video would hold the player for ever.
  if (!url.isValid() ||
      (url.isLocalFile() && ImageLimits::regularFile(url.toLocalFile(), -1).isEmpty())) {
    fail();
    return;
  }
  if (!player_) {
    player_ = new QMediaPlayer(this);
    audio_ = new QAudioOutput(this);
    sink_ = new QVideoSink(this);
    player_->setAudioOutput(audio_);
    player_->setVideoSink(sink_);
    startTimeout_ = new QTimer(this);
    startTimeout_->setSingleShot(true);
    connect(startTimeout_, &QTimer::timeout, this, [this] { fail(); });
    connect(sink_, &QVideoSink::videoFrameChanged, this, &InlineVideo::takeFrame);
    connect(player_, &QMediaPlayer::errorOccurred, this, [this] { fail(); });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
      if (s == QMediaPlayer::InvalidMedia) fail();
      if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia ||
          s == QMediaPlayer::BufferingMedia) {
        // Any of these states shows that the media opened, so the start timeout no longer applies.
        startTimeout_->stop();
      }
      if (s == QMediaPlayer::EndOfMedia) emit changed();
    });
  }
  player_->setSource(url);
  // Catches a source that neither loads nor reports an error.
  startTimeout_->start(kStartTimeoutMs);
  player_->play();
  emit changed();
}

void InlineVideo::stop() {
  if (player_) {
    startTimeout_->stop();
    player_->stop();
    player_->setSource(QUrl());
  }
  frame_ = QImage();
  source_.clear();
  at_ = QTextCursor();
  emit changed();
}

void InlineVideo::fail() {
  // Recorded first, as stop() clears source_.
  failed_.insert(source_);
  stop();
}

void InlineVideo::takeFrame(const QVideoFrame& frame) {
  // A late frame after stop() would otherwise bring the old picture back.
  if (source_.isEmpty() || !frame.isValid()) return;
  frame_ = frame.toImage();
  emit changed();
}

}  // namespace tallowmere::editor
