/*
 * Builds particle effects from JSON text, where an absent field keeps the struct's default or
 * takes a fallback chosen here, and also supplies an effect that emits nothing.
 */
#include "platform/scenegraph/particles/ParticleEffect.h"

#include "platform/scenegraph/assets/AssetData.h"

namespace veldrane::scenegraph {

namespace {

// An absent field leaves the default span. A single number such as 5 gives 5 to 5, while a pair
// such as 2 and 4 gives 2 to 4.
void readSpan(const AssetData& data, ParticleEffect::Span& span) {
    if (!data.isPresent())
        return;
    const std::vector<double> ends = data.value().isNumber() ? std::vector{data.number()} : data.numbers(2, 2);
    span = {ends.front(), ends.back()};
}

} // namespace

Ref<ParticleEffect> ParticleEffect::Parse(std::string_view text) {
    const AssetData data = AssetData::FromJson(text);
    const auto effect = make<ParticleEffect>();
    effect->texture = data["texture"].text("");
    effect->additive = data["additive"].flag(false);
    effect->burst = data["burst"].number(0);
    if (data.has("fps"))
        effect->fps = data["fps"].positive();
    if (data.has("rate"))
        effect->rate = data["rate"].positive();
    // Without a rate the duration falls back to 0, so a pure burst is over after its first step.
    // With a rate but no duration it stays empty, which means endless.
    if (data.has("duration") || !data.has("rate"))
        effect->duration = data["duration"].number(0);
    readSpan(data["life"], effect->life);
    readSpan(data["speed"], effect->speed);
    readSpan(data["angle"], effect->angle);
    readSpan(data["size"], effect->size);
    effect->spread = Vector2f(data["spread"].vector());
    effect->gravity = Vector2f(data["gravity"].vector());
    const ColorB start = effect->startColor = data["startColor"].color();
    // By default a particle fades out in its own start colour.
    effect->endColor = data["endColor"].color({start.r, start.g, start.b, 0});
    return effect;
}

Ref<ParticleEffect> ParticleEffect::Placeholder() {
    const auto effect = make<ParticleEffect>();
    // An empty duration would keep the emitter alive for ever.
    effect->duration = 0;
    return effect;
}

} // namespace veldrane::scenegraph
