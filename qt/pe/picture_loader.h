#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QThreadPool>

#include "qt/pe/shown_picture.h"
#include "tscommon/path.h"

namespace fkqt::pe {

struct UprightPicture;

// Decodes the viewers' pictures on worker threads, so that moving through the results never
// waits on a large picture, and keeps the last few at hand. Only the latest request counts:
// pictures that an older one asked for and that have not started are never decoded.
class PictureLoader : public QObject {
  Q_OBJECT

public:
  using Picture = ShownPicture;

  // At most `cached_bytes` of decoded pictures are kept, besides those of the latest request.
  explicit PictureLoader(std::size_t cached_bytes = DEFAULT_CACHED_BYTES,
                         QObject* parent = nullptr);
  // Waits for the decodings under way.
  ~PictureLoader() override;
  PictureLoader(const PictureLoader&) = delete;
  PictureLoader& operator=(const PictureLoader&) = delete;

  // Asks for the pictures at `paths`, in place of what was asked before. When all of them are at
  // hand, ready() is emitted before this returns; else once the last of them is decoded.
  void request(std::vector<tscommon::Path> paths);
  // Forgets the request: no ready() for it.
  void cancel();
  // A request waits for its pictures.
  bool pending() const { return pending_; }
  // The picture of `path` when it is at hand, else null.
  const Picture* find(const tscommon::Path& path) const;

  static constexpr std::size_t DEFAULT_CACHED_BYTES = std::size_t{400} << 20;

signals:
  // Every picture of the latest request is at hand.
  void ready();

private:
  struct Entry {
    std::string key;
    Picture picture;
    std::size_t bytes;
  };
  // What the worker threads read: the paths of the latest request.
  struct Wanted;

  void start(const std::string& key);
  void arrived(const std::string& key, UprightPicture picture, bool skipped);
  void readyIfComplete();
  void evict();
  bool requested(const std::string& key) const;

  std::size_t cached_bytes_;
  // Most recently used first.
  std::list<Entry> cache_;
  std::vector<std::string> request_;
  bool pending_ = false;
  std::set<std::string> in_flight_;
  std::shared_ptr<Wanted> wanted_;
  // Last, so that it is gone, its tasks finished, before what they report to.
  QThreadPool pool_;
};

} // namespace fkqt::pe
