// The liquid's distance field, shared by the vertex stage (which sizes each
// body's proxy mesh) and the fragment stage (which marches it).
//
// Every body i of the manager is an ellipsoid: a sphere of radius
// _MetaballSizes[i] / 2 (the size is a diameter, like the scale of the body's
// object; plain metaballs send no size array and every body takes this body's
// _MetaballSize), stretched along its velocity by a volume-keeping factor.
// Bodies merge by a quadratic smooth minimum of blend radius k = _MergeDistance.
//
// Bounds that make the proxies exact:
// - The smooth union is clamped to at most B = 1.25 k below the plain minimum,
//   so every point of the surface lies within B (in the scaled space of the
//   ellipsoid) of some body: body i's influence sphere has radius
//   R_i = r_i s_i + B s_i / a_i (s_i the stretch, a_i the perpendicular factor).
// - A body whose influence sphere the ray segment misses has a distance above B
//   along the whole segment; the smooth minimum of two values more than k apart
//   is their plain minimum, so leaving that body out changes no value near the
//   surface (within k / 4 of it). A proxy therefore marches only the bodies
//   whose influence spheres its segment touches, and a body whose influence
//   sphere touches nobody else's is an exact ellipsoid (no marching at all).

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
#endif

// Hidden bodies are reported at (10000, 10000, 10000).
const float HIDDEN_LIMIT = 5000.0;

struct Body {
    vec3 c;     // centre
    float r;    // radius of the unstretched sphere
    vec3 axis;  // unit stretch axis
    float a;    // scale across the axis (<= 1)
    float b;    // scale along the axis (>= 1)
    float rate; // main rate: 1 core surface, 0 base surface
    float R;    // influence radius
};

int Raymarch_Count() { return clamp(_MetaballCount, 0, METABALL_CAPACITY); }
float Raymarch_K() { return max(_MergeDistance, 1e-4); }
float Raymarch_Budget() { return 1.25 * Raymarch_K(); }
bool Raymarch_IsHidden(vec3 c) { return any(greaterThan(abs(c), vec3(HIDDEN_LIMIT))); }

Body Raymarch_Body(int i) {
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
    o.rate = clamp(_MercuryIsMainRates[i], 0.0, 1.0);
#else
    o.rate = 1.0;
#endif
    o.R = o.r * o.b + Raymarch_Budget() * o.b / o.a;
    if (Raymarch_IsHidden(o.c)) o.R = -1.0;
    return o;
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
vec2 Raymarch_RaySphere(vec3 ro, vec3 rd, vec3 c, float R) {
    vec3 oc = ro - c;
    float b = dot(oc, rd);
    float h = b * b - (dot(oc, oc) - R * R);
    if (h < 0.0 || R <= 0.0) return vec2(1e20, -1e20);
    h = sqrt(h);
    return vec2(-b - h, -b + h);
}
