#pragma once

// Continuations for QFuture results that are tied to a context object: when
// the context is destroyed first, the continuation never runs ("the screen is
// no longer shown").

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QUnhandledException>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

namespace tallowmere {

// The outcome of a finished future: a value, or the error's message.
template <typename T>
struct Outcome {
  using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
  std::optional<Value> value;
  QString error;

  bool ok() const { return value.has_value(); }
};

template <typename T>
Outcome<T> outcomeOf(const QFuture<T>& future) {
  Outcome<T> outcome;
  try {
    QFuture<T>(future).waitForFinished();  // rethrows a stored error
    if (future.isCanceled() && future.resultCount() == 0) {
      outcome.error = QStringLiteral("The operation was cancelled");
      return outcome;
    }
    if constexpr (std::is_void_v<T>) {
      outcome.value = std::monostate{};
    } else {
      outcome.value = future.result();
    }
  } catch (const QUnhandledException& e) {
    // An error thrown inside QtConcurrent::run arrives wrapped.
    outcome.error = QStringLiteral("Unknown error");
    if (e.exception()) {
      try {
        std::rethrow_exception(e.exception());
      } catch (const std::exception& inner) {
        outcome.error = QString::fromUtf8(inner.what());
      } catch (...) {
      }
    }
  } catch (const std::exception& e) {
    outcome.error = QString::fromUtf8(e.what());
  } catch (...) {
    outcome.error = QStringLiteral("Unknown error");
  }
  return outcome;
}

// Runs fn(Outcome<T>) on context's thread once the future has finished, unless
// context has been destroyed by then.
template <typename T, typename F>
void whenDone(QObject* context, const QFuture<T>& future, F&& fn) {
  auto* watcher = new QFutureWatcher<T>(context);
  QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                   [watcher, fn = std::forward<F>(fn)]() mutable {
                     fn(outcomeOf(watcher->future()));
                     watcher->deleteLater();
                   });
  watcher->setFuture(future);
}

template <typename T>
QFuture<T> readyFuture(T value) {
  QPromise<T> promise;
  promise.start();
  promise.addResult(std::move(value));
  promise.finish();
  return promise.future();
}

// A finished future that failed with the given reason.
template <typename T>
QFuture<T> failedFuture(const QString& reason) {
  QPromise<T> promise;
  promise.start();
  promise.setException(std::make_exception_ptr(std::runtime_error(reason.toStdString())));
  promise.finish();
  return promise.future();
}

inline QFuture<void> readyFuture() {
  QPromise<void> promise;
  promise.start();
  promise.finish();
  return promise.future();
}

}  // namespace tallowmere
