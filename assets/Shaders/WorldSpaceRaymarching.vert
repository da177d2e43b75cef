// Places the proxy of one body: the sphere mesh is re-sized in world space to
// the smallest sphere that holds every pixel this body is responsible for:
// - the body's own ellipsoid when its cover sphere meets no other body's
//   exclusion sphere (nothing merges with it, so the surface is the ellipsoid),
// - its cover sphere otherwise (the smooth union may bulge out to it),
// - and, when the stage's depth can be read, the reach of its contact shadow.
// The object's own scale is not used: the mesh only supplies directions.
#include "WorldSpaceRaymarchingField.glsl"

uniform float _ProxyMargin;  // the mesh's polygons lie inside its round sphere; this pushes them out

out vec3 v_WorldPos;
flat out vec3 v_Center;
flat out vec4 v_Radii;  // x: own radius, y: liquid segment radius, z: shadow size, w: shadow reach
flat out int v_Own;     // this body's index in the arrays (-1: not found)
flat out int v_Candidates;  // bit i: body i may meet the segment inside the liquid sphere
flat out vec4 v_OwnAxis;    // this body's stretch axis and its scale across the axis
flat out vec4 v_OwnShape;   // its scale along the axis, main rate, cover and exclusion radii

void main() {
    vec3 objectCenter = u_Model[3].xyz;
    int count = Raymarch_Count();

    // This body's entry: the array entry nearest to the renderer's object.
    int own = -1;
    float best = 1e30;
    for (int i = 0; i < count; ++i) {
        vec3 d = _MetaballCenterPositions[i].xyz - objectCenter;
        float d2 = dot(d, d);
        if (d2 < best) {
            best = d2;
            own = i;
        }
    }
    Body self;
    float ownRadius = 0.5 * max(_MetaballSize, 0.0);
    if (own >= 0 && best <= max(ownRadius * ownRadius, 1e-6)) {
        self = Raymarch_Body(own);
    } else {
        own = -1;
        self.c = objectCenter;
        self.r = ownRadius;
        self.axis = vec3(0.0, 1.0, 0.0);
        self.a = 1.0;
        self.b = 1.0;
        self.rate = 0.0;
        self.C = 0.0;  // not in the arrays: nothing to march
        self.E = 0.0;
    }

    // Isolated: no other body's exclusion sphere meets this body's cover sphere.
    // A bound that ignores velocities (the longest stretch for everyone) rules out
    // most bodies with a few operations; only the others are built exactly.
    // The same test against the liquid sphere of the proxy gives the bodies that any
    // of its pixels may have to march (a bit each), so that the fragments look only
    // at those instead of testing every body of the arrays.
    float stretchBound = max(_MaxStretch, 1.0);
    float exclusionPad = Raymarch_ExclusionDistance() * sqrt(stretchBound);
    bool isolated = true;
    int near = 0;  // bit j: body j's exclusion sphere meets this body's cover sphere
#ifdef RAYMARCH_SHADOW_CASTER
    count = 0;  // the shadow caster draws each body's own ellipsoid
#endif
    for (int j = 0; j < count; ++j) {
        if (j == own) continue;
        float size = _MetaballSizes[j] > 0.0 ? _MetaballSizes[j] : _MetaballSize;
        float reach = (0.5 * size + exclusionPad) * stretchBound + self.C;
        vec3 d = _MetaballCenterPositions[j].xyz - self.c;
        if (dot(d, d) >= reach * reach) continue;
        Body other = Raymarch_Body(j);
        if (other.E > 0.0 && distance(other.c, self.c) < other.E + self.C) {
            isolated = false;
            near |= 1 << j;
        }
    }
    // (An isolated body's sphere is a hair larger than its ellipsoid, so the exact
    // entry never falls outside the segment by rounding.)
    float liquid = self.C <= 0.0 ? 0.0 : (isolated ? self.r * self.b * 1.01 + 1e-3 : self.C);
    // The liquid sphere is the cover sphere unless isolated, so the bodies it meets
    // are the ones found above, and this body itself.
    v_Candidates = own >= 0 && self.C > 0.0 ? (near | (1 << own)) : 0;

    float shadowSize = _MetaballShadowSize > 0.0 ? _MetaballShadowSize : max(_MetaballSize, 0.0) * _ShadowSizeRatio;
#if defined(ENGINE_HAS_CAMERA_DEPTH_TEXTURE) && !defined(RAYMARCH_SHADOW_CASTER)
    float shadowReach = shadowSize > 0.0 && u_HasCameraDepthTexture != 0 ? self.r + shadowSize : 0.0;
#else
    float shadowReach = 0.0;  // no stage depth to put a shadow on
#endif
    float proxy = max(liquid, shadowReach);

    vec3 dir = dot(a_Position, a_Position) > 1e-12 ? normalize(a_Position) : vec3(0.0, 1.0, 0.0);
    vec3 world = self.c + dir * (proxy * max(_ProxyMargin, 1.0));
    v_WorldPos = world;
    v_Center = self.c;
    v_Radii = vec4(self.r, liquid, shadowSize, shadowReach);
    v_Own = own;
    v_OwnAxis = vec4(self.axis, self.a);
    v_OwnShape = vec4(self.b, self.rate, self.C, self.E);
#ifdef RAYMARCH_REFERENCE
    // The reference draws a full-screen quad (a 1 x 1 quad) on the near plane.
    gl_Position = vec4(a_Position.xy * 2.0, -0.99999, 1.0);
#else
    gl_Position = u_ViewProjection * vec4(world, 1.0);
#endif
}
