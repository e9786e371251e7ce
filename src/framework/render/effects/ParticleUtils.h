#pragma once

#include "platform/scenegraph/particles/ParticleContext.h"

namespace veldrane::rml {
class Element;
}

/// Particle effects over documents, in document pixels. A trigger gives the emitter's handle, or -1 when there is no
/// element or the effect cannot be had.
namespace veldrane::ParticleUtils {

using Element = Ref<rml::Element>;

/// What callers start here themselves is not among the emitters that are ended together.
Ref<scenegraph::ParticleContext> cxt();

int triggerOnVolume(double x, double y, double w, double h, std::string_view effectName);
int triggerOnElementVolume(const Element& element, std::string_view effectName);
void updateOnElementVolume(int handle, const Element& element);
int triggerOnPosition(double x, double y, std::string_view effectName);
int triggerOnElementCenter(const Element& element, std::string_view effectName);
void triggerOnElementCenterToElement(const Element& elementSrc, const Element& elementDst, std::string_view effectName,
                                     double speed, double intensity);
void triggerOnElementCenterToPosition(const Element& elementSrc, double x, double y, std::string_view effectName,
                                      double speed, double intensity);

void setAttractionPointOnPosition(int handle, double x, double y, double intensity, double speed);
void setKillPointOnPosition(int handle, double x, double y, double radius);

void killEmitters();
void releaseEmitters();
void killEmitterByHandle(int handle);

} // namespace veldrane::ParticleUtils
