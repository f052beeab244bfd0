/*
 * Decodes pictures on a thread pool and keeps them in a list with the most recently used first.
 * request() starts the keys that are neither cached nor in flight; each worker posts its result
 * back through a queued call to arrived(), which caches it, evicts old entries and emits ready()
 * once the request is complete. The cache, the request and the in-flight set are therefore used
 * only on the loader's thread, provided its public methods are called there. Workers share just
 * the Wanted list, under its mutex.
 */
#include "qt/pe/picture_loader.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include <QThread>

#include "qt/pe/upright_picture.h"

namespace fkqt::pe {

struct PictureLoader::Wanted {
  std::mutex mutex;
  std::vector<std::string> keys;

  bool contains(const std::string& key) {
    const std::lock_guard lock(mutex);
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  }
  void set(std::vector<std::string> wanted) {
    const std::lock_guard lock(mutex);
    keys = std::move(wanted);
  }
};

PictureLoader::PictureLoader(std::size_t cached_bytes, QObject* parent)
    : QObject(parent), cached_bytes_(cached_bytes), wanted_(std::make_shared<Wanted>()) {
  // The selected picture and its reference side by side; more would only slow each one down.
  pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 2));
}

PictureLoader::~PictureLoader() {
  // Emptying the list makes tasks that have not yet looked skip their decoding, clear() drops the
  // queued ones, and the wait covers those still running, which use this object.
  wanted_->set({});
  pool_.clear();
  pool_.waitForDone();
}

void PictureLoader::request(std::vector<tscommon::Path> paths) {
  request_.clear();
  for (const tscommon::Path& path : paths)
    request_.push_back(path.str());
  // Published before any start(), or a quick worker could miss its key and skip it.
  wanted_->set(request_);
  pending_ = true;
  for (const std::string& key : request_) {
    // The in-flight check also keeps a path given twice from being decoded twice.
    if (!find(tscommon::Path(key)) && !in_flight_.contains(key))
      start(key);
  }
  // An empty request counts as complete and emits ready() at once.
  readyIfComplete();
}

void PictureLoader::cancel() {
  // Decodings under way still arrive and are cached; they just emit nothing.
  request_.clear();
  wanted_->set({});
  pending_ = false;
}

const PictureLoader::Picture* PictureLoader::find(const tscommon::Path& path) const {
  const std::string key = path.str();
  const auto it = std::find_if(cache_.begin(), cache_.end(),
                               [&](const Entry& entry) { return entry.key == key; });
  return it == cache_.end() ? nullptr : &it->picture;
}

bool PictureLoader::requested(const std::string& key) const {
  return std::find(request_.begin(), request_.end(), key) != request_.end();
}

void PictureLoader::start(const std::string& key) {
  in_flight_.insert(key);
  pool_.start([this, key, wanted = wanted_] {
    // Passed by before its turn came: the user has moved on.
    if (!wanted->contains(key)) {
      QMetaObject::invokeMethod(
          this, [this, key] { arrived(key, {}, /*skipped=*/true); }, Qt::QueuedConnection);
      return;
    }
    UprightPicture picture = decode_upright(tscommon::Path(key));
    QMetaObject::invokeMethod(
        this,
        [this, key, picture = std::move(picture)]() mutable {
          arrived(key, std::move(picture), /*skipped=*/false);
        },
        Qt::QueuedConnection);
  });
}

void PictureLoader::arrived(const std::string& key, UprightPicture picture, bool skipped) {
  // Erased first, because start() below may insert the same key again.
  in_flight_.erase(key);
  if (skipped) {
    // The latest request may want it again since the worker looked.
    if (requested(key) && !find(tscommon::Path(key)))
      start(key);
    return;
  }
  // Read before the image is moved from.
  const std::size_t bytes = static_cast<std::size_t>(picture.image.sizeInBytes());
  // Taken over as it is: the worker made it in the pixmap's own format.
  Picture shown{QPixmap::fromImage(std::move(picture.image)),
                QPixmap::fromImage(std::move(picture.preview)), std::move(picture.error)};
  // A null picture is cached as well, with its error, so the request can still complete.
  cache_.push_front({key, std::move(shown), bytes});
  evict();
  readyIfComplete();
}

void PictureLoader::readyIfComplete() {
  if (!pending_)
    return;
  for (const std::string& key : request_) {
    const auto it = std::find_if(cache_.begin(), cache_.end(),
                                 [&](const Entry& entry) { return entry.key == key; });
    if (it == cache_.end())
      return;
    // The pictures in view are the last to go.
    cache_.splice(cache_.begin(), cache_, it);
  }
  // Cleared before the signal, so that a slot which calls request() again keeps its new pending
  // state.
  pending_ = false;
  emit ready();
}

void PictureLoader::evict() {
  // With a limit of 400 and unrequested entries of 150, 200, 100 and 40, the third would make 450
  // and goes; the fourth makes 390 and stays. Requested entries stay but count towards the total.
  std::size_t total = 0;
  for (auto it = cache_.begin(); it != cache_.end();) {
    total += it->bytes;
    if (total > cached_bytes_ && !requested(it->key)) {
      total -= it->bytes;
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

} // namespace fkqt::pe
