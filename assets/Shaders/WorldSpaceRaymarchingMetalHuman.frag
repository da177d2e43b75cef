// The metal human: eleven parts (spheres, rounded boxes and capsules, each with
// its rotation) melted into one surface by a smooth minimum, marched from the
// proxy's front face along the view ray. A hit is shaded as polished metal and
// written with its own depth; a miss is discarded.
//
// Inputs per part (see BlobHumanController): _XPosition (world position, w 1),
// _XRotation (Euler radians, applied about z, then x, then y), _XScale (the
// diameter of a sphere, the thickness of a box or capsule), for limbs
// _XCapsuleUpperOffset / _XCapsuleLowerOffset (the two ends, from the position),
// and _PartShapeTypes (0 sphere, 1 box, 2 capsule) in the order hips, body, head,
// left upper arm, left lower arm, right upper arm, right lower arm, left upper
// leg, left lower leg, right upper leg, right lower leg. A sphere-shaped hips,
// body or head is stretched by _HipsShape, _BodyShape or _HeadShape (its radii
// over the plain sphere's, in the part's own axes).
#extension GL_ARB_conservative_depth : enable

in vec3 v_WorldPos;
layout(depth_greater) out float gl_FragDepth;
layout(location = 0) out vec4 o_Color;

uniform float _RayNum;
uniform float _MergeDistance;   // blend radius of the smooth union, world units
uniform float _MaxMarchDistance;
uniform vec4 _BaseColor;
uniform float _Metallic;
uniform float _Smoothness;
uniform float _StudioLightIntensity;
uniform float _OcclusionStrength;
uniform vec4 _HipsShape;
uniform vec4 _BodyShape;
uniform vec4 _HeadShape;
uniform float _PartShapeTypes[11];

uniform vec4 _HipsPosition, _BodyPosition, _HeadPosition;
uniform vec4 _HipsRotation, _BodyRotation, _HeadRotation;
uniform float _HipsScale, _BodyScale, _HeadScale;
uniform vec4 _LeftUpperArmPosition, _LeftLowerArmPosition, _RightUpperArmPosition, _RightLowerArmPosition;
uniform vec4 _LeftUpperLegPosition, _LeftLowerLegPosition, _RightUpperLegPosition, _RightLowerLegPosition;
uniform vec4 _LeftUpperArmRotation, _LeftLowerArmRotation, _RightUpperArmRotation, _RightLowerArmRotation;
uniform vec4 _LeftUpperLegRotation, _LeftLowerLegRotation, _RightUpperLegRotation, _RightLowerLegRotation;
uniform float _LeftUpperArmScale, _LeftLowerArmScale, _RightUpperArmScale, _RightLowerArmScale;
uniform float _LeftUpperLegScale, _LeftLowerLegScale, _RightUpperLegScale, _RightLowerLegScale;
uniform vec4 _LeftUpperArmCapsuleUpperOffset, _LeftLowerArmCapsuleUpperOffset, _RightUpperArmCapsuleUpperOffset,
    _RightLowerArmCapsuleUpperOffset;
uniform vec4 _LeftUpperLegCapsuleUpperOffset, _LeftLowerLegCapsuleUpperOffset, _RightUpperLegCapsuleUpperOffset,
    _RightLowerLegCapsuleUpperOffset;
uniform vec4 _LeftUpperArmCapsuleLowerOffset, _LeftLowerArmCapsuleLowerOffset, _RightUpperArmCapsuleLowerOffset,
    _RightLowerArmCapsuleLowerOffset;
uniform vec4 _LeftUpperLegCapsuleLowerOffset, _LeftLowerLegCapsuleLowerOffset, _RightUpperLegCapsuleLowerOffset,
    _RightLowerLegCapsuleLowerOffset;

const float PI = 3.14159265;
const int PARTS = 11;

struct Part {
    vec3 p;       // position
    mat3 r;       // world rotation (columns: the part's axes)
    float s;      // scale
    vec3 a, b;    // ends of a box or capsule (world)
    vec3 shape;   // radii factors of a sphere part
    int type;     // 0 sphere, 1 box, 2 capsule
};
Part g_Parts[PARTS];

// The engine's Euler convention: about z first, then x, then y (R = Ry Rx Rz).
mat3 RotationFromEuler(vec3 e) {
    float cx = cos(e.x), sx = sin(e.x), cy = cos(e.y), sy = sin(e.y), cz = cos(e.z), sz = sin(e.z);
    mat3 rx = mat3(1.0, 0.0, 0.0, 0.0, cx, sx, 0.0, -sx, cx);
    mat3 ry = mat3(cy, 0.0, -sy, 0.0, 1.0, 0.0, sy, 0.0, cy);
    mat3 rz = mat3(cz, sz, 0.0, -sz, cz, 0.0, 0.0, 0.0, 1.0);
    return ry * rx * rz;
}

Part MakePart(vec4 p, vec4 rot, float s, vec4 upper, vec4 lower, vec3 shape, float type) {
    Part o;
    o.p = p.xyz;
    o.r = RotationFromEuler(rot.xyz);
    o.s = max(s, 0.0);
    o.a = p.xyz + upper.xyz;
    o.b = p.xyz + lower.xyz;
    o.shape = max(shape, vec3(0.05));
    o.type = int(type + 0.5);
    return o;
}

void GatherParts() {
    vec4 none = vec4(0.0, 0.0, 0.0, 1.0);
    vec3 plain = vec3(1.0);
    g_Parts[0] = MakePart(_HipsPosition, _HipsRotation, _HipsScale, none, none, _HipsShape.xyz, _PartShapeTypes[0]);
    g_Parts[1] = MakePart(_BodyPosition, _BodyRotation, _BodyScale, none, none, _BodyShape.xyz, _PartShapeTypes[1]);
    g_Parts[2] = MakePart(_HeadPosition, _HeadRotation, _HeadScale, none, none, _HeadShape.xyz, _PartShapeTypes[2]);
    g_Parts[3] = MakePart(_LeftUpperArmPosition, _LeftUpperArmRotation, _LeftUpperArmScale,
                          _LeftUpperArmCapsuleUpperOffset, _LeftUpperArmCapsuleLowerOffset, plain, _PartShapeTypes[3]);
    g_Parts[4] = MakePart(_LeftLowerArmPosition, _LeftLowerArmRotation, _LeftLowerArmScale,
                          _LeftLowerArmCapsuleUpperOffset, _LeftLowerArmCapsuleLowerOffset, plain, _PartShapeTypes[4]);
    g_Parts[5] = MakePart(_RightUpperArmPosition, _RightUpperArmRotation, _RightUpperArmScale,
                          _RightUpperArmCapsuleUpperOffset, _RightUpperArmCapsuleLowerOffset, plain, _PartShapeTypes[5]);
    g_Parts[6] = MakePart(_RightLowerArmPosition, _RightLowerArmRotation, _RightLowerArmScale,
                          _RightLowerArmCapsuleUpperOffset, _RightLowerArmCapsuleLowerOffset, plain, _PartShapeTypes[6]);
    g_Parts[7] = MakePart(_LeftUpperLegPosition, _LeftUpperLegRotation, _LeftUpperLegScale,
                          _LeftUpperLegCapsuleUpperOffset, _LeftUpperLegCapsuleLowerOffset, plain, _PartShapeTypes[7]);
    g_Parts[8] = MakePart(_LeftLowerLegPosition, _LeftLowerLegRotation, _LeftLowerLegScale,
                          _LeftLowerLegCapsuleUpperOffset, _LeftLowerLegCapsuleLowerOffset, plain, _PartShapeTypes[8]);
    g_Parts[9] = MakePart(_RightUpperLegPosition, _RightUpperLegRotation, _RightUpperLegScale,
                          _RightUpperLegCapsuleUpperOffset, _RightUpperLegCapsuleLowerOffset, plain, _PartShapeTypes[9]);
    g_Parts[10] = MakePart(_RightLowerLegPosition, _RightLowerLegRotation, _RightLowerLegScale,
                           _RightLowerLegCapsuleUpperOffset, _RightLowerLegCapsuleLowerOffset, plain, _PartShapeTypes[10]);
}

// Distance bounds of the three shapes (exact for spheres, capsules and boxes;
// a stretched sphere is scaled by its smallest radius so the bound holds).
float PartDistance(Part o, vec3 q) {
    if (o.type == 2) {
        vec3 ab = o.b - o.a;
        float h = clamp(dot(q - o.a, ab) / max(dot(ab, ab), 1e-8), 0.0, 1.0);
        return length(q - o.a - ab * h) - 0.5 * o.s;
    }
    if (o.type == 1) {
        // A rounded box from end to end, as thick as the scale, turned with the part.
        vec3 c = 0.5 * (o.a + o.b);
        vec3 local = transpose(o.r) * (q - c);
        vec3 halfSize = abs(transpose(o.r) * (o.b - o.a)) * 0.5 + vec3(0.5 * o.s);
        float rounding = 0.35 * o.s;
        vec3 d = abs(local) - (halfSize - vec3(rounding));
        return length(max(d, 0.0)) + min(max(d.x, max(d.y, d.z)), 0.0) - rounding;
    }
    vec3 local = transpose(o.r) * (q - o.p) / o.shape;
    float m = min(o.shape.x, min(o.shape.y, o.shape.z));
    return (length(local) - 0.5 * o.s) * m;
}

float Field(vec3 q) {
    float k = max(_MergeDistance, 1e-4);
    float f = PartDistance(g_Parts[0], q);
    for (int i = 1; i < PARTS; ++i) {
        float d = PartDistance(g_Parts[i], q);
        float h = clamp(0.5 + 0.5 * (d - f) / k, 0.0, 1.0);
        f = mix(d, f, h) - k * h * (1.0 - h);
    }
    return f;
}

vec3 FieldNormal(vec3 p, float e) {
    const vec2 s = vec2(1.0, -1.0);
    return normalize(s.xyy * Field(p + s.xyy * e) + s.yyx * Field(p + s.yyx * e) + s.yxy * Field(p + s.yxy * e) +
                     s.xxx * Field(p + s.xxx * e));
}

// ---- shading: polished metal under the main light, the environment and studio panels ----

float Panel(vec3 r, vec3 dir, float size, float blur) {
    return smoothstep(cos(size + blur), cos(max(size - blur, 0.0)), dot(r, normalize(dir)));
}
vec3 Studio(vec3 r, float roughness) {
    float blur = 0.03 + roughness * 0.6;
    float energy = 1.0 / (1.0 + roughness * 6.0);
    vec3 c = vec3(0.0);
    c += vec3(1.00, 0.98, 0.95) * 2.4 * Panel(r, vec3(-0.55, 0.65, -0.52), 0.30, blur);
    c += vec3(0.90, 0.95, 1.00) * 1.3 * Panel(r, vec3(0.85, 0.30, -0.45), 0.16, blur);
    c += vec3(1.00) * 0.7 * Panel(r, vec3(0.0, 1.0, 0.0), 0.55, blur);
    c += vec3(0.95, 0.97, 1.00) * 1.1 * Panel(r, vec3(0.3, 0.4, 0.85), 0.25, blur);  // behind the camera side
    return c * energy;
}
vec3 EnvironmentBrdf(vec3 f0, float roughness, float nv) {
    const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 r = roughness * c0 + c1;
    float a004 = min(r.x * r.x, exp2(-9.28 * nv)) * r.x + r.y;
    vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
    return f0 * ab.x + ab.y;
}

vec3 Shade(vec3 p, vec3 n, vec3 v, float occlusion) {
    vec3 albedo = _BaseColor.rgb;
    float metallic = clamp(_Metallic, 0.0, 1.0);
    float roughness = max(1.0 - clamp(_Smoothness, 0.0, 1.0), 0.03);
    float alpha = roughness * roughness;
    vec3 f0 = mix(vec3(0.04), albedo, metallic);
    float nv = clamp(dot(n, v), 1e-4, 1.0);
    vec3 l = u_MainLightDirection;
    vec3 h = normalize(l + v);
    float nl = clamp(dot(n, l), 0.0, 1.0);
    float nh = clamp(dot(n, h), 0.0, 1.0);
    float vh = clamp(dot(v, h), 0.0, 1.0);
    float a2 = alpha * alpha;
    float dd = nh * nh * (a2 - 1.0) + 1.0;
    float distribution = a2 / (PI * dd * dd);
    float kv = alpha * 0.5;
    float visibility = 0.25 / ((nl * (1.0 - kv) + kv) * (nv * (1.0 - kv) + kv));
    vec3 fresnel = f0 + (1.0 - f0) * pow(1.0 - vh, 5.0);
    vec3 specular = distribution * visibility * fresnel;
    vec3 diffuse = (1.0 - metallic) * albedo * (1.0 - fresnel);
    float lit = nl > 0.0 ? Engine_MainLightShadow(p, n) : 0.0;
    vec3 direct = (diffuse + specular * PI) * u_MainLightColor * nl * lit;
    vec3 r = reflect(-v, n);
    vec3 environment = Engine_Environment(r, roughness) + Studio(r, roughness) * _StudioLightIntensity;
    vec3 reflection = environment * EnvironmentBrdf(f0, roughness, nv) * occlusion;
    vec3 ambient = Engine_Ambient(n) * (1.0 - metallic) * albedo * occlusion;
    return direct + reflection + ambient;
}

float Occlusion(vec3 p, vec3 n, float scale) {
    float shortfall = 0.0;
    for (int i = 1; i <= 2; ++i) {
        float h = scale * float(i);
        shortfall += (h - Field(p + n * h)) / (h * float(i));
    }
    return clamp(1.0 - _OcclusionStrength * shortfall, 0.0, 1.0);
}

void main() {
    GatherParts();
    bool orthographic = u_Projection[3][3] > 0.5;
    vec3 ro, rd;
    if (orthographic) {
        rd = normalize(u_InverseView[2].xyz);
        ro = v_WorldPos - rd * 0.01;
    } else {
        ro = u_CameraPosition;
        rd = normalize(v_WorldPos - ro);
    }
    float pixel = 2.0 / (u_Projection[1][1] * u_ScreenParams.y);
    // From the proxy's front face inwards.
    float t = orthographic ? 0.01 : distance(ro, v_WorldPos);
    float tEnd = t + max(_MaxMarchDistance, 0.1);
    // Two steps per unit of ray count.
    int budget = 2 * clamp(int(_RayNum + 0.5), 1, 64);
    bool hit = false;
    float last = 1e20;
    for (int i = 0; i < budget; ++i) {
        float d = Field(ro + rd * t);
        last = d;
        float eps = max(orthographic ? pixel : pixel * t, 1e-4) * 0.5;
        if (d < eps) {
            t += max(d, 0.0);
            hit = true;
            break;
        }
        t += d;
        if (t > tEnd) break;
    }
    if (!hit && t <= tEnd && last < 8.0 * max(pixel * t, 1e-4)) hit = true;  // grazing, out of steps
    if (!hit) discard;
    vec3 p = ro + rd * t;
    vec3 n = FieldNormal(p, max(orthographic ? pixel : pixel * t, 1e-4));
    vec3 v = -rd;
    float occlusion = Occlusion(p, n, 0.25 * max(_MergeDistance, 0.02));
    o_Color = vec4(Shade(p, n, v, occlusion), 1.0);
    gl_FragDepth = max(Engine_DepthOf(p), gl_FragCoord.z);
}
