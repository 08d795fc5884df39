// SPDX-License-Identifier: MIT
#include "lumora/imaging/PictureTransform.h"

#include "lumora/imaging/tests/ImagingTestFiles.h"

#include <gtest/gtest.h>

namespace {

/// A 3x2 picture in which every pixel has its own colour.
QImage numberedPicture() {
    QImage picture(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // Each pixel gets a distinct red from its column and a distinct green from its row;
            // for example (2, 1) becomes qRgb(20, 110, 0). Any misplaced pixel therefore shows.
            picture.setPixel(x, y, qRgb(10 * x, 100 + 10 * y, 0));
        }
    }
    return picture;
}

TEST(PictureTransform, StandsUpEachOfTheEightOrientations) {
    const QImage stored = numberedPicture();
    // Values 0 and 9 lie outside 1..8. They are expected to keep the stored 3 x 2 sides and to
    // match the reference definition for those values too.
    for (int orientation = 0; orientation <= 9; ++orientation) {
        const QImage upright = UprightPicture(stored, orientation);
        const bool turned = orientation >= 5 && orientation <= 8;
        ASSERT_EQ(upright.size(), turned ? QSize(2, 3) : QSize(3, 2)) << orientation;
        EXPECT_EQ(TPictureTransform::Upright(orientation).SwapsSides(), turned) << orientation;
        EXPECT_TRUE(imagingtest::SamePixels(upright, imagingtest::UprightByDefinition(stored, orientation)))
            << orientation;
    }
}

TEST(PictureTransform, TwoStepsInARowAreTheirCombinedStep) {
    const QImage stored = numberedPicture();
    // All 64 pairs of orientations are checked. Applying one step and then the other must equal
    // applying the composed transform once.
    for (int first = 1; first <= 8; ++first) {
        for (int second = 1; second <= 8; ++second) {
            const TPictureTransform a = TPictureTransform::Upright(first);
            const TPictureTransform b = TPictureTransform::Upright(second);
            EXPECT_EQ(TransformedPicture(TransformedPicture(stored, a), b),
                      TransformedPicture(stored, a.Then(b)))
                << first << " then " << second;
        }
        const TPictureTransform step = TPictureTransform::Upright(first);
        // Each step followed by its inverse must give the identity, both as a transform and on the
        // pixels.
        EXPECT_TRUE(step.Then(step.Inverse()).IsIdentity()) << first;
        EXPECT_EQ(TransformedPicture(TransformedPicture(stored, step), step.Inverse()), stored) << first;
    }
    // Turns count clockwise and wrap around.
    EXPECT_EQ(TPictureTransform::Turn(-1), TPictureTransform::Upright(8));
    // Turn(5) wraps to one clockwise quarter turn, which is orientation 6. Two quarter turns make
    // the half turn, orientation 3.
    EXPECT_EQ(TPictureTransform::Turn(5), TPictureTransform::Upright(6));
    EXPECT_EQ(TPictureTransform::Turn(1).Then(TPictureTransform::Turn(1)), TPictureTransform::Upright(3));
}

} // namespace
