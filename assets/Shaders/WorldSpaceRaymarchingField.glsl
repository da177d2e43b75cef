// The liquid's distance field, shared by the vertex stage (which sizes each
// body's proxy mesh) and the fragment stage (which marches it).
//
// Every body i of the manager is an ellipsoid: a sphere of radius
// _MetaballSizes[i] / 2 (the size is a diameter, like the scale of the body's
// object; plain metaballs send no size array and every body takes this body's
// _MetaballSize), stretched along its velocity by a volume-keeping factor.
// Bodies merge by a quadratic smooth minimum of blend radius k = _MergeDistance.
//
// Bounds that make the proxies exact (a_i <= 1 <= b_i the scales across and
// along the stretch axis):
// - The smooth union is held (by a smooth maximum, which is never below either
//   side) above the plain minimum minus S = 0.6 k (two bodies bulge by at most
//   k / 4, six meeting at one point by 0.6 k; denser piles are flattened a
//   little), so every
//   point of the surface lies within the cover sphere of some body i, of radius
//   C_i = (r_i + S / a_i) b_i.
// - A body farther than X = 1.25 k (in its scaled distance) from every point of
//   a ray segment changes no value of the union near the surface along it: the
//   smooth minimum of two values more than k apart is their plain minimum. Its
//   exclusion sphere has radius E_i = (r_i + X / a_i) b_i. A proxy marches only
//   the bodies whose exclusion spheres its segment touches, and a body whose
//   cover sphere meets no other body's exclusion sphere is an exact ellipsoid.
// - Where cover spheres overlap, the power diagram of the cover spheres
//   (|p - c|^2 - C^2 smallest) gives every point of the surface to a body whose
//   cover sphere holds it, so each proxy marches only the part of its segment
//   it owns and overlapping proxies never march the same stretch of a ray.

#define METABALL_CAPACITY 16

uniform int _MetaballCount;
uniform vec4 _MetaballCenterPositions[METABALL_CAPACITY];
uniform float _MetaballSize;
uniform float _MetaballSizes[METABALL_CAPACITY];
uniform vec4 _MetaballVelocities[METABALL_CAPACITY];
uniform vec4 _MetaballCenterPosition;
uniform float _MetaballShadowSize;
uniform int _RayNum;
uniform float _MergeDistance;     // blend radius k of the smooth union, world units
uniform float _StretchPerSpeed;   // elongation per unit of speed (world units per second)
uniform float _MaxStretch;        // largest elongation factor (1: no stretching)
uniform float _ShadowSizeRatio;   // shadow size / body size when no shadow size is written
#ifdef MERCURY_SURFACES
uniform float _MercuryIsMainRates[METABALL_CAPACITY];
uniform float _MetaballMaterialIndices[METABALL_CAPACITY];
// The material index of the player's own body: only a body of this index takes
// the core surface (while it is main), so a free blob of the others never looks
// like the player.
uniform float _CoreMaterialIndex;
#endif

// The bodies' records, built once per frame on the CPU by the liquid's pass from
// the arrays above (the same values Raymarch_BodyFromArrays computes), three
// vectors a body: (centre, radius), (stretch axis, a), (b, main rate, C, E); the
// main rate already holds the core-material test. The pass builds them for every
// material it draws; the variants drawn elsewhere derive the bodies from the
// arrays. (The choice is made when the variant is compiled: a branch on a uniform
// here costs a CPU rasteriser both sides in every fragment.) _MetaballBodyCount is
// the number of bodies the records hold.
uniform vec4 _MetaballBodies[METABALL_CAPACITY * 3];
uniform int _MetaballBodyCount;

// Hidden bodies are reported at (10000, 10000, 10000).
const float HIDDEN_LIMIT = 5000.0;

struct Body {
    vec3 c;     // centre
    float r;    // radius of the unstretched sphere
    vec3 axis;  // unit stretch axis
    float a;    // scale across the axis (<= 1)
    float b;    // scale along the axis (>= 1)
    float rate; // 1 core surface, 0 base surface: the main rate of the player's body, 0 for the others
    float C;    // cover radius (-1 for a hidden body)
    float E;    // exclusion radius (-1 for a hidden body)
};

int Raymarch_Count() { return clamp(_MetaballCount, 0, METABALL_CAPACITY); }
float Raymarch_K() { return max(_MergeDistance, 1e-4); }
// How far below the plain minimum the smooth union may reach (S above).
float Raymarch_SurfaceBudget() { return 0.6 * Raymarch_K(); }
// Width of the smooth maximum that holds it there.
float Raymarch_ClampWidth() { return 0.1 * Raymarch_K(); }
// Scaled distance beyond which a body cannot change the surface (X above).
float Raymarch_ExclusionDistance() { return 1.25 * Raymarch_K(); }
bool Raymarch_IsHidden(vec3 c) { return any(greaterThan(abs(c), vec3(HIDDEN_LIMIT))); }

Body Raymarch_BodyFromArrays(int i) {
    Body o;
    o.c = _MetaballCenterPositions[i].xyz;
    float size = _MetaballSizes[i] > 0.0 ? _MetaballSizes[i] : _MetaballSize;
    o.r = 0.5 * max(size, 0.0);
    vec3 v = _MetaballVelocities[i].xyz;
    float speed = length(v);
    float s = clamp(1.0 + speed * max(_StretchPerSpeed, 0.0), 1.0, max(_MaxStretch, 1.0));
    o.axis = speed > 1e-4 ? v / speed : vec3(0.0, 1.0, 0.0);
    o.b = s;
    o.a = inversesqrt(s);  // keeps the volume: a * a * b = 1
#ifdef MERCURY_SURFACES
    o.rate = clamp(_MercuryIsMainRates[i], 0.0, 1.0) *
             (abs(_MetaballMaterialIndices[i] - _CoreMaterialIndex) < 0.5 ? 1.0 : 0.0);
#else
    o.rate = 1.0;
#endif
    o.C = (o.r + Raymarch_SurfaceBudget() / o.a) * o.b;
    o.E = (o.r + Raymarch_ExclusionDistance() / o.a) * o.b;
    if (Raymarch_IsHidden(o.c)) o.C = o.E = -1.0;
    return o;
}

// The brute-force baseline derives every body in every pixel; the shadow caster is
// drawn before the pass builds the records, for bodies out of view too.
#if !defined(RAYMARCH_REFERENCE) && !defined(RAYMARCH_SHADOW_CASTER)
#define RAYMARCH_BODY_RECORDS 1
#endif

Body Raymarch_Body(int i) {
#ifndef RAYMARCH_BODY_RECORDS
    return Raymarch_BodyFromArrays(i);
#else
    vec4 r0 = _MetaballBodies[3 * i], r1 = _MetaballBodies[3 * i + 1], r2 = _MetaballBodies[3 * i + 2];
    Body o;
    o.c = r0.xyz;
    o.r = r0.w;
    o.axis = r1.xyz;
    o.a = r1.w;
    o.b = r2.x;
#ifdef MERCURY_SURFACES
    o.rate = r2.y;
#else
    o.rate = 1.0;
#endif
    o.C = r2.z;
    o.E = r2.w;
    return o;
#endif
}

// Maps an offset from the centre into the space where the ellipsoid is a sphere.
vec3 Raymarch_Unstretch(Body o, vec3 q) {
    float along = dot(q, o.axis);
    return (q - o.axis * along) / o.a + o.axis * (along / o.b);
}

// A lower bound of the distance to the body's ellipsoid (exact for a sphere):
// the scaled-space distance times the smallest scale keeps the bound 1-Lipschitz.
float Raymarch_BodyDistance(Body o, vec3 p) {
    return (length(Raymarch_Unstretch(o, p - o.c)) - o.r) * o.a;
}

// Ray against sphere: (entry, exit) distances, entry > exit when it misses.
// The distance of the centre from the ray is taken from the closest point, so
// that a camera far from a small sphere loses no precision to cancellation.
vec2 Raymarch_RaySphere(vec3 ro, vec3 rd, vec3 c, float R) {
    vec3 oc = ro - c;
    float b = dot(oc, rd);
    vec3 w = oc - b * rd;
    float h = R * R - dot(w, w);
    if (h < 0.0 || R <= 0.0) return vec2(1e20, -1e20);
    h = sqrt(h);
    return vec2(-b - h, -b + h);
}

// First entry of a ray into a body's ellipsoid (-1 when it misses), solved in
// the space where the ellipsoid is a sphere, in the same well-conditioned form.
float Raymarch_RayEllipsoid(Body o, vec3 ro, vec3 rd) {
    vec3 oc = Raymarch_Unstretch(o, ro - o.c);
    vec3 dr = Raymarch_Unstretch(o, rd);
    float qa = dot(dr, dr);
    float qb = dot(oc, dr) / qa;
    vec3 w = oc - qb * dr;
    float h = o.r * o.r - dot(w, w);
    if (h < 0.0) return -1.0;
    return -qb - sqrt(h / qa);
}
