#pragma once

#include "framework/render/flying/FlyingObjectAnimation.h"
#include "framework/ui/views/View.h"

namespace veldrane {

/// Flies "count" copies of "imageSrc" from the element "sourceId" through the steps of "animationList", and closes.
/// "stepCompleteCallback" gets the number of each step, from 1, when all copies have finished it.
class FlyingObjectController final : public View {
public:
    static constexpr std::string_view kView = "flying_object_controller";
    static constexpr std::string_view kDocument = "v_flying_object.rml";

    static ViewDeclaration Elements() { return {{"flying_objects"}}; }

private:
    struct Flight {
        Ref<FlyingObject> object;
        Ref<FlyingObjectAnimation> step = {};
    };

    void onLoad(const Value& params) override;
    void onUnbind() override;
    void startStep(std::size_t index);
    void finishStep(std::size_t index);

    std::vector<Flight> _flights;
    std::size_t _underWay = 0;
};

} // namespace veldrane
