// WindowCascade: where a copy of the program puts its window, so that copies running side by side
// do not open exactly on top of each other.
//
// Each running copy holds one numbered place (a lock file in the user's runtime directory, freed
// when the copy ends, also when it dies); a new copy takes the lowest free number. Place 0 is the
// middle of the screen's free area; each further place lies a fixed step right and down from it,
// always cut so that the whole window with its frame and title bar stays on the screen.
#pragma once

#include <QLockFile>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <memory>

namespace sondrel {

class WindowCascade {
  public:
    // Takes the lowest free place among those in `directory` (the user's runtime directory when
    // empty). Without a writable directory the place is 0.
    explicit WindowCascade(const QString& directory = {});
    int Place() const { return place_; }

    // Where the window's frame goes for `place`: `window` is the window's size, `available` the
    // screen's free area, `frame` room for the window manager's frame and title bar.
    static QPoint Position(int place, QSize window, QRect available, QSize frame);

  private:
    int place_ = 0;
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace sondrel
