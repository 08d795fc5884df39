// SPDX-License-Identifier: MIT
#include "lumora/imaging/PictureTransform.h"

#include <QTransform>
#include <array>

namespace {

int quarterTurns(int turns) {
    return ((turns % 4) + 4) % 4;
}

} // namespace

TPictureTransform TPictureTransform::Upright(int orientation) {
    static constexpr std::array<TPictureTransform, 9> kSteps{{
        {false, 0}, // no orientation 0
        {false, 0},
        {true, 0},
        {false, 2},
        {true, 2},
        {true, 3},
        {false, 1},
        {true, 1},
        {false, 3},
    }};
    if (orientation < 1 || orientation > 8) {
        return {};
    }
    return kSteps[static_cast<std::size_t>(orientation)];
}

TPictureTransform TPictureTransform::Turn(int quarterTurnCount) {
    return {false, quarterTurns(quarterTurnCount)};
}

TPictureTransform TPictureTransform::Then(TPictureTransform next) const {
    // A mirror before a turn equals the opposite turn before the mirror, so the turns of this step change
    // direction when the next one mirrors.
    const int turns = next.QuarterTurns + (next.Mirror ? -QuarterTurns : QuarterTurns);
    return {Mirror != next.Mirror, quarterTurns(turns)};
}

TPictureTransform TPictureTransform::Inverse() const {
    // A mirroring step is its own inverse: mirror, turn, mirror back reverses the turn.
    return Mirror ? *this : TPictureTransform{false, quarterTurns(-QuarterTurns)};
}

QImage TransformedPicture(const QImage& picture, TPictureTransform transform) {
    const QImage mirrored = transform.Mirror ? picture.mirrored(true, false) : picture;
    if (transform.QuarterTurns == 0) {
        return mirrored;
    }
    return mirrored.transformed(QTransform().rotate(90.0 * transform.QuarterTurns), Qt::FastTransformation);
}

QImage UprightPicture(const QImage& picture, int orientation) {
    return TransformedPicture(picture, TPictureTransform::Upright(orientation));
}
