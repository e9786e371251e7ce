/*
 * Checks the arithmetic, validation and printing of vectors, sizes, colours, rectangles, shapes,
 * rotations and transforms, and the conversion of colours to and from text. The tests share no
 * changing state, so they can run in any order. Results expected to be exact are compared with ==,
 * while rotated points mostly go through near, which allows for rounding. The expected values also
 * fix conventions, such as which factor of a product applies first.
 */
#include "base/Errors.h"
#include "base/math/ColorUtils.h"
#include "base/math/Rect.h"
#include "base/math/Shapes.h"
#include "base/math/Transform.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace veldrane {
namespace {

constexpr double kQuarterTurn = std::numbers::pi / 2;

// Measures the distance between the two points and names both on failure. A NaN in either fails as
// well, since no comparison with NaN is true.
testing::AssertionResult near(const Vector3f& actual, const Vector3f& expected) {
    if ((actual - expected).getLength() < 1e-12)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual.toString() << " is not " << expected.toString();
}

TEST(Math, NothingRoundsOrClamps) {
    EXPECT_EQ(SizeI(5, 3) / 2, SizeI(2.5, 1.5));
    // Alpha defaults to 1 and is multiplied along with the rest, so it becomes 2; nothing holds it
    // between 0 and 1.
    EXPECT_EQ(ColorF(0.5, 0.5, 0.5) * 2, ColorF(1, 1, 1, 2));
    // This conversion takes the numbers as they are; dividing by 255 is left to colorBToF.
    EXPECT_EQ(ColorF(ColorB(255, 0, 0)), ColorF(255, 0, 0, 255));
    EXPECT_EQ(Vector2i(3, 4).normalize(), Vector2i(0.6, 0.8));
    EXPECT_EQ(12 / Vector4f(1, 2, 3, 4), Vector4f(12, 6, 4, 3));
    // A zero vector has no direction, and normalizing gives it back instead of dividing by its
    // length.
    EXPECT_EQ(Vector3f().normalize(), Vector3f());
}

TEST(Math, OnlyValidatedTypesRefuseWhatIsNotFinite) {
    EXPECT_THROW(ColorF(NAN, 0, 0), ScriptError);
    EXPECT_THROW(SizeF(1, 1) / 0, ScriptError);
    EXPECT_THROW(12 / SizeI(3, 0), ScriptError);
    EXPECT_THROW(Vector3f(1, 0, 0) / 0, ScriptError);
    EXPECT_THROW(RectF(0, 0, INFINITY, 1), ScriptError);
    EXPECT_THROW(Matrix3f(1, 0, 0, 0, 1, 0, 0, NAN, 1), ScriptError);
    // A quaternion that does not turn has no axis to report, hence the throw.
    EXPECT_THROW(Quaternion().getAxisAngle(), ScriptError);

    // Vector2f follows plain floating point and gives infinity. Vector3f does so in div, though
    // its operator / throws on zero.
    EXPECT_TRUE(std::isinf((Vector2f(1, 0) / 0).x));
    EXPECT_TRUE(std::isinf(Vector3f(1, 1, 1).div({0, 1, 1}).x));
}

TEST(Math, RectangleEdgesMoveOrResize) {
    RectF rect(0, 0, 10, 10);
    EXPECT_TRUE(rect.contains({10, 10}));
    EXPECT_FALSE(rect.contains({0, -0.1}));
    // setLeft moves the whole rectangle, so the width of 10 puts the right edge at 15. setRight
    // then moves that edge alone: 3 - 5 leaves a width of -2, which is kept.
    rect.setLeft(5);
    EXPECT_EQ(rect.right(), 15);
    rect.setRight(3);
    EXPECT_EQ(rect.toString(), "p=(5, 0) s=(-2, 10)");
}

TEST(Math, ComponentsPrintWithFourteenSignificantDigits) {
    // Whole numbers get no more digits than others here, unlike in Value::text: 123456789012345
    // loses its last digit. Alpha also differs by type when it is not given: 255 for ColorB, 0 for
    // Colourb.
    const std::pair<std::string, std::string> cases[] = {
        {Vector2f(1.5, 2).toString(), "(1.5, 2)"},
        {Vector3f(0, 1e20, -0.25).toString(), "(0, 1e+20, -0.25)"},
        {Vector3f(1e14, 123456789012345, 1e-5).toString(), "(1e+14, 1.2345678901234e+14, 1e-05)"},
        {SizeI(400, 300).toString(), "(400, 300)"},
        {ColorB(255, 1e15, 0).toString(), "(r=255, g=1e+15, b=0, a=255)"},
        {Colourb().toString(), "(r=0, g=0, b=0, a=0)"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(text, expected);
}

TEST(Math, QuadFromDimensions) {
    // The quad is centred on the origin in the plane z = 0, so 4 by 2 puts its corners at 2 and 1
    // to either side.
    Quad quad(Vector2f(4, 2));
    EXPECT_EQ(quad.toString(), "TL=(-2, 1, 0) TR=(2, 1, 0) BL=(-2, -1, 0) BR=(2, -1, 0)");
    EXPECT_EQ(quad.getNormal(), Vector3f(0, 0, 1));
    EXPECT_EQ(quad.getUp(), Vector3f(0, 1, 0));
    EXPECT_EQ(quad.getRight(), Vector3f(1, 0, 0));
    EXPECT_EQ(quad.translate({1, 1, 1}).getCenter(), Vector3f(1, 1, 1));
    EXPECT_EQ(quad.getDimensions(), Vector2f(4, 2));
}

TEST(Math, RayAgainstPlane) {
    // Distance counts in lengths of the direction: from height 10 along (0, -2, 0) it is 5. A
    // parallel ray misses with distance 0. A start 5e-7 behind the plane still touches it, while
    // 0.001 behind is a miss that keeps its negative distance.
    const struct {
        Ray ray;
        bool hit;
        double distance;
    } cases[] = {
        {{{0, 10, 0}, {0, -2, 0}}, true, 5},
        {{{0, 10, 0}, {1, 0, 0}}, false, 0},
        {{{0, -5e-7, 0}, {0, -1, 0}}, true, 0},
        {{{0, -0.001, 0}, {0, -1, 0}}, false, -0.001},
    };
    for (const auto& [ray, hit, distance] : cases) {
        const Ray::Intersection result = ray.intersects(Plane(0, 1, 0, 0));
        EXPECT_EQ(result.hit, hit) << ray.toString();
        EXPECT_EQ(result.distance, distance) << ray.toString();
    }
}

TEST(Math, QuaternionsAndMatricesAgreeOnOrder) {
    const Quaternion aboutZ({0, 0, 1}, kQuarterTurn);
    const Quaternion aboutX({1, 0, 0}, kQuarterTurn);
    EXPECT_TRUE(near(aboutZ * Vector3f(2, 0, 0), {0, 2, 0}));
    // The right factor applies first: aboutX takes y to z, which aboutZ leaves alone. The other
    // order would end at -x.
    EXPECT_TRUE(near(aboutZ * aboutX * Vector3f(0, 1, 0), {0, 0, 1}));

    const Quaternion oblique(Vector3f(1, 2, 3).normalize(), 1);
    const Vector3f v(4, -5, 6);
    // Matrices multiply the other way round: the left one applies first, so oblique stands left
    // here and right in the quaternion product.
    EXPECT_TRUE(
        near((oblique.getRotationMatrix() * aboutZ.getRotationMatrix()).transformVector(v), aboutZ * oblique * v));
    EXPECT_NEAR(oblique.getAxisAngle().angle, 1, 1e-15);
    // The inverse is the conjugate divided by the squared length, which is 2 here; negating alone
    // would do only for unit quaternions.
    EXPECT_EQ(Quaternion(0, 0, 1, 1).invert(), Quaternion(0, 0, -0.5, 0.5));

    const Matrix4f scaleThenMove = Matrix4f().makeScale(2, 3, 4) * Matrix4f().makeTranslation(1, 2, 3);
    // Scaling gives (2, 3, 4) and the move then adds (1, 2, 3). With w = 0, as in the next line,
    // the move drops out.
    EXPECT_EQ(scaleThenMove.transformVector(Vector3f(1, 1, 1)), Vector3f(3, 5, 7));
    EXPECT_EQ(scaleThenMove.transformVector(Vector4f(1, 1, 1, 0)), Vector4f(2, 3, 4, 0));
}

TEST(Math, TransformRebuildsItsMatrixAfterAChange) {
    Transform transform;
    transform.setTranslation({});
    EXPECT_EQ(transform.toString(), "(translation=(0, 0, 0), rotation=(0, 0, 0, 1), scale=(1, 1, 1)) "
                                    "(1 0 0 0, 0 1 0 0, 0 0 1 0, 0 0 0 1 )");
    // The matrix has already been printed once, so each setter must make a stored one stale. The
    // point (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and moved to (10, 2, 0).
    transform.setTranslation({10, 0, 0});
    transform.setRotation({{0, 0, 1}, kQuarterTurn});
    transform.setScaling({2, 1, 1});
    EXPECT_TRUE(near(transform.getTransformMatrix().transformVector(Vector3f(1, 0, 0)), {10, 2, 0}));
}

/// A transform read back from its matrix places every point as the matrix does, whichever axis the rotation favours,
/// a half turn and a product of transforms too.
TEST(Math, ATransformIsReadBackFromItsMatrix) {
    // Turns by 3 radians are close to a half turn, where the w part is near zero and a rotation
    // can't be recovered well by dividing by it.
    const Quaternion turns[] = {{},
                                Quaternion(Vector3f(1, 2, 3).normalize(), 1),
                                Quaternion({1, 0, 0}, 3),
                                Quaternion({0, 1, 0}, 3),
                                Quaternion({0, 0, 1}, 3),
                                Quaternion({1, 0, 0}, -kQuarterTurn) * Quaternion({0, 1, 0}, 2.5)};
    for (const Quaternion& turn : turns) {
        const Matrix4f inner = Transform({1, -2, 3}, turn, {2, 0.5, 3}).getTransformMatrix();
        // The scale of the outer transform is the same on each axis. An uneven one applied after a
        // rotation would in general shear, and a shear can't be written as translation, rotation
        // and scale.
        const Matrix4f outer =
            Transform({-4, 5, 0.25}, Quaternion({1, 0, 0}, 0.7), {1.5, 1.5, 1.5}).getTransformMatrix();
        for (const Matrix4f& matrix : {inner, Matrix4f(inner * outer)}) {
            const Matrix4f again = Transform::FromMatrix(matrix).getTransformMatrix();
            // Compares where points land and not the parts, since a quaternion and its negative
            // are the same rotation. Four points that do not share a plane fix such a mapping
            // completely.
            for (const Vector3f& point : {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(3, -2, 5)})
                EXPECT_TRUE(near(again.transformVector(point), matrix.transformVector(point))) << turn.toString();
        }
    }
}

TEST(ColorUtils, ConvertsTexts) {
    using namespace ColorUtils;
    // Spaces and tabs are skipped, a fifth part is ignored, and fractions are cut, not rounded:
    // 127.9 becomes 127, which is 7f.
    EXPECT_EQ(colorPropertyToRGBA("255, 235,\t127.9, 0, ignored"), "#ffeb7f00");
    EXPECT_EQ(colorHexToRGBA("80FF0040"), "#80ff0040");
    // Seven digits do not make a full alpha, so the odd one is dropped and alpha becomes ff.
    EXPECT_EQ(colorHexToRGBA("ff88001"), "#ff8800ff");
    EXPECT_EQ(uintToRMLString_RGB(0x12FF8800), "#ff8800");
    // A negative channel and NaN both become 00.
    EXPECT_EQ(colorToRMLString({-3, NAN, 127.9}), "#00007f");
    for (const char* bad : {"", "1, 2, 3", "1, 2, x, 4"})
        EXPECT_THROW(colorPropertyToRGBA(bad), ScriptError) << bad;
    for (const char* bad : {"", "ff88", "#ff8800", "ff8800zz"})
        EXPECT_THROW(colorHexToRGBA(bad), ScriptError) << bad;
}

TEST(ColorUtils, BlendsAndScalesAllFourChannels) {
    using namespace ColorUtils;
    // Multiplies channel by channel and divides by 255: 100 * 128 / 255 is 50.196, left unrounded.
    EXPECT_EQ(blendColorB({200, 100, 50}, {255, 128, 0}).toString(), "(r=200, g=50.196078431373, b=0, a=255)");
    EXPECT_EQ(colorFToB({1, 0.5, 0}), ColorB(255, 127.5, 0, 255));
    EXPECT_EQ(colorBToF({255, 0, 51}).toString(), "(r=1, g=0, b=0.2, a=1)");
}

} // namespace
} // namespace veldrane
