#pragma once

#include "platform/rml/animation/Easing.h"
#include "platform/rml/style/RuleSet.h"

namespace veldrane::rml {

/// The animations of one element: any number of tweens, which write its properties for good, and the one that its
/// "animation-name" asks for, which only covers them.
class Animator {
public:
    explicit Animator(Element& element) : _element(element) {}

    static Animator& Of(Element& element);

    void tween(std::string_view id, const Keyframes& keyframes, double duration, std::string_view easing,
               bool raiseEnd);
    /// Starts the sheet's keyframes of that name from their beginning. An empty name stops them.
    void playFromSheet(std::string_view name);
    /// The same, unless they are the ones played last.
    void followStyle(std::string_view name);
    void seek(std::string_view name, double position, bool plays);
    void cancel(std::string_view id);
    bool isRunning(std::string_view id) const;

    /// Returns whether it needs another frame.
    bool advance(double seconds);

private:
    /// The course of one property. Its stops include the offsets 0 and 1.
    struct Track {
        struct Stop {
            double offset;
            Declaration declaration;
        };

        Declaration at(double position, const Easing& easing) const;

        std::vector<Stop> stops;
    };
    using Tracks = std::vector<Track>;

    struct Tween {
        std::string id;
        Tracks tracks;
        Easing easing;
        double duration = 0, elapsed = 0;
        bool raisesEnd = false;
    };

    struct Play {
        std::string name;
        /// Made in the first frame, when the styles that they start from are known.
        std::optional<Tracks> tracks;
        double elapsed = 0;
        double position = 0;
        /// Where a seek holds it.
        std::optional<double> hold;
        bool isRunning = false, hasStarted = false, isCancelled = false;
    };

    struct Notice {
        std::string_view type;
        std::string id;
    };

    Tracks tracksOf(const Keyframes& keyframes) const;
    std::optional<Declaration> presentValue(const std::string& name) const;
    void write(const Tween& tween);
    void advancePlay(double seconds, std::vector<Notice>& notices);
    void runPlay(std::vector<Notice>& notices);
    void cover(double position);
    void uncover();

    Element& _element;
    std::vector<Tween> _tweens;
    Play _play;
};

} // namespace veldrane::rml
