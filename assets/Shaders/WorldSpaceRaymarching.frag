// Ray-marches the liquid from one body's proxy: the segment of the view ray
// inside the proxy's liquid sphere is searched for the first point of the
// smooth union of the bodies whose influence spheres touch that segment. A hit
// is shaded as polished liquid metal and written with its own depth, so the
// liquid meets the stage correctly; a miss may darken the opaque surface
// behind it with the body's soft contact shadow.
//
// Depth: the hit lies behind the proxy's front face (the proxy holds the
// liquid sphere), so the written depth is never smaller than the rasterized
// one, which the conservative-depth layout declares; early depth testing then
// still rejects proxies hidden behind the stage or behind liquid drawn before.
//
// Variants: MERCURY_SURFACES blends the core surface into the base one by the
// bodies' main rates (plain metaballs use _BaseColor); RAYMARCH_SHADOW_CASTER
// writes the depth of the body's own ellipsoid into the main light's shadow map
// (round shadows whatever the proxy mesh; the bridges between merging bodies are
// left out, since marching the union into a map of this resolution costs more
// than the whole liquid pass); RAYMARCH_STATS writes
// march statistics instead of colours (additive: r = steps / 255, g = marched
// segments / 255, b = analytic hits / 255); RAYMARCH_REFERENCE marches every
// body for every pixel of a full-screen quad (the cost baseline).
#extension GL_ARB_conservative_depth : enable
#extension GL_ARB_gpu_shader5 : enable
#include "WorldSpaceRaymarchingField.glsl"

in vec3 v_WorldPos;
flat in vec3 v_Center;
flat in vec4 v_Radii;
flat in int v_Own;
flat in int v_Candidates;
flat in vec4 v_OwnAxis;   // this body's stretch axis and its scale across the axis
flat in vec4 v_OwnShape;  // its scale along the axis, main rate, cover and exclusion radii

#ifndef RAYMARCH_STATS
layout(depth_greater) out float gl_FragDepth;
#endif
layout(location = 0) out vec4 o_Color;

#ifdef MERCURY_SURFACES
uniform vec4 _MercuryCoreColor;
uniform float _MercuryCoreMetallic;
uniform float _MercuryCoreSmoothness;
uniform vec4 _MercuryCoreEmissionColor;
uniform vec4 _MercuryBaseColor;
uniform float _MercuryBaseMetallic;
uniform float _MercuryBaseSmoothness;
uniform vec4 _MercuryBaseEmissionColor;
#else
uniform vec4 _BaseColor;
uniform float _Metallic;
uniform float _Smoothness;
uniform vec4 _EmissionColor;
#endif
uniform float _OcclusionStrength;     // darkening of the creases between merging bodies
uniform float _ShadowStrength;        // opacity of the contact shadow at its centre
uniform float _StudioLightIntensity;  // the soft light panels the metal reflects

const float PI = 3.14159265;

// ---- the bodies this pixel's segment can meet ----

#ifdef RAYMARCH_REFERENCE
// Every body, copied once per pixel.
Body g_Bodies[METABALL_CAPACITY];
int g_Count = 0;
#else
// Bit i: body i meets this pixel's segment. Loops walk the set bits and read each
// body's record where it is: on a CPU rasteriser a loop ends when every pixel of
// the batch is done, while a loop over every index with a test inside pays for
// every index, and a copy of the bodies into a per-pixel array, indexed by a
// per-pixel count, costs a scattered write and gathered reads of every value.
int g_Near = 0;
#endif

// Smooth union of the gathered bodies: x the distance bound, y the main rate
// blended with the same weights as the distances.
vec2 Raymarch_Field(vec3 p) {
    float k = Raymarch_K();
#ifdef RAYMARCH_REFERENCE
    float f = Raymarch_BodyDistance(g_Bodies[0], p);
    float m = f;
    float rate = g_Bodies[0].rate;
    for (int j = 1; j < g_Count; ++j) {
        Body o = g_Bodies[j];
#else
    // From far away, the first body's merge gives exactly its own distance and rate.
    float f = 1e10, m = 1e10, rate = 0.0;
    for (int bits = g_Near; bits != 0; bits &= bits - 1) {
        Body o = Raymarch_Body(findLSB(bits));
#endif
        float d = Raymarch_BodyDistance(o, p);
        // Quadratic smooth minimum: its gradient is a convex mix of the two, so
        // the result stays a distance bound; values k apart give the plain minimum.
        float h = clamp(0.5 + 0.5 * (d - f) / k, 0.0, 1.0);
        f = mix(d, f, h) - k * h * (1.0 - h);
        rate = mix(o.rate, rate, h);
        m = min(m, d);
    }
    // The bulge is held within the surface budget by a smooth maximum with the
    // plain minimum pushed out by the budget. It only engages in dense piles (the
    // cascade bulges k / 4 for two bodies, 0.39 k for three, 0.55 k for five
    // meeting at one point), and over a narrow width, so the plain minimum's
    // creases never show where a few bodies merge. It is never below either side.
    float floorValue = m - Raymarch_SurfaceBudget();
    float w = Raymarch_ClampWidth();
    float h = clamp(0.5 + 0.5 * (floorValue - f) / w, 0.0, 1.0);
    return vec2(mix(f, floorValue, h) + w * h * (1.0 - h), rate);
}

#ifndef RAYMARCH_REFERENCE
// The field's value (w) with its gradient (xyz), in one pass over the bodies. Each
// body's distance is (|U q| - r) a with U the symmetric unstretching map, so its
// gradient is a U (U q / |U q|); both smooth minimum and maximum are polynomial
// blends whose gradient is the blend of the two sides' gradients by the same weight
// (the terms in the weight's own derivative cancel).
vec4 Raymarch_FieldGradient(vec3 p) {
    float k = Raymarch_K();
    float f = 1e10, m = 1e10;
    vec3 gf = vec3(0.0), gm = vec3(0.0);
    for (int bits = g_Near; bits != 0; bits &= bits - 1) {
        Body o = Raymarch_Body(findLSB(bits));
        vec3 q = Raymarch_Unstretch(o, p - o.c);
        float l = length(q);
        float d = (l - o.r) * o.a;
        vec3 gd = o.a * Raymarch_Unstretch(o, q / max(l, 1e-8));
        float h = clamp(0.5 + 0.5 * (d - f) / k, 0.0, 1.0);
        f = mix(d, f, h) - k * h * (1.0 - h);
        gf = mix(gd, gf, h);
        if (d < m) {
            m = d;
            gm = gd;
        }
    }
    float floorValue = m - Raymarch_SurfaceBudget();
    float w = Raymarch_ClampWidth();
    float h = clamp(0.5 + 0.5 * (floorValue - f) / w, 0.0, 1.0);
    return vec4(mix(gf, gm, h), mix(f, floorValue, h) + w * h * (1.0 - h));
}
#endif

vec3 Raymarch_FieldNormal(vec3 p, float e) {
    // Tetrahedral differences: four evaluations.
    const vec2 s = vec2(1.0, -1.0);
    return normalize(s.xyy * Raymarch_Field(p + s.xyy * e).x + s.yyx * Raymarch_Field(p + s.yyx * e).x +
                     s.yxy * Raymarch_Field(p + s.yxy * e).x + s.xxx * Raymarch_Field(p + s.xxx * e).x);
}

// ---- shading ----

struct Surface {
    vec3 albedo;
    float metallic;
    float smoothness;
    vec3 emission;
};

Surface Raymarch_Surface(float rate) {
    Surface s;
#ifdef MERCURY_SURFACES
    s.albedo = mix(_MercuryBaseColor.rgb, _MercuryCoreColor.rgb, rate);
    s.metallic = mix(_MercuryBaseMetallic, _MercuryCoreMetallic, rate);
    s.smoothness = mix(_MercuryBaseSmoothness, _MercuryCoreSmoothness, rate);
    s.emission = mix(_MercuryBaseEmissionColor.rgb, _MercuryCoreEmissionColor.rgb, rate);
#else
    s.albedo = _BaseColor.rgb;
    s.metallic = _Metallic;
    s.smoothness = _Smoothness;
    s.emission = _EmissionColor.rgb;
#endif
    s.metallic = clamp(s.metallic, 0.0, 1.0);
    s.smoothness = clamp(s.smoothness, 0.0, 1.0);
    return s;
}

// Soft light panels of a photo studio, seen in reflection: they give polished
// metal its crisp highlights whatever the scene's environment holds.
float Raymarch_Panel(vec3 r, vec3 dir, float size, float blur) {
    return smoothstep(cos(size + blur), cos(max(size - blur, 0.0)), dot(r, normalize(dir)));
}
vec3 Raymarch_Studio(vec3 r, float roughness) {
    float blur = 0.03 + roughness * 0.6;
    float energy = 1.0 / (1.0 + roughness * 6.0);  // wider when rough, so dimmer
    vec3 c = vec3(0.0);
    c += vec3(1.00, 0.98, 0.95) * 2.4 * Raymarch_Panel(r, vec3(-0.55, 0.65, -0.52), 0.30, blur);  // key, upper left
    c += vec3(0.90, 0.95, 1.00) * 1.3 * Raymarch_Panel(r, vec3(0.85, 0.30, -0.45), 0.16, blur);   // rim, right
    c += vec3(1.00) * 0.7 * Raymarch_Panel(r, vec3(0.0, 1.0, 0.0), 0.55, blur);                  // ceiling
    return c * energy;
}

// Split-sum environment term of a GGX surface, analytic fit (Fresnel rises to 1 at grazing angles).
vec3 Raymarch_EnvironmentBrdf(vec3 f0, float roughness, float nv) {
    const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 r = roughness * c0 + c1;
    float a004 = min(r.x * r.x, exp2(-9.28 * nv)) * r.x + r.y;
    vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
    return f0 * ab.x + ab.y;
}

vec3 Raymarch_Shade(vec3 p, vec3 n, vec3 v, Surface s, float occlusion) {
    float roughness = max(1.0 - s.smoothness, 0.03);  // perceptual roughness
    float alpha = roughness * roughness;
    vec3 f0 = mix(vec3(0.04), s.albedo, s.metallic);
    float nv = clamp(dot(n, v), 1e-4, 1.0);

    // The main light: GGX specular with Smith visibility, Lambert diffuse.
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
    vec3 diffuse = (1.0 - s.metallic) * s.albedo * (1.0 - fresnel);
    float lit = nl > 0.0 ? Engine_MainLightShadow(p, n) : 0.0;
    vec3 direct = (diffuse + specular * PI) * u_MainLightColor * nl * lit;

    // The environment: reflections (with the studio panels) and ambient light.
    vec3 r = reflect(-v, n);
    vec3 environment = Engine_Environment(r, roughness) + Raymarch_Studio(r, roughness) * _StudioLightIntensity;
    float specularOcclusion = clamp(pow(nv + occlusion, exp2(-16.0 * roughness - 1.0)) - 1.0 + occlusion, 0.0, 1.0);
    vec3 reflection = environment * Raymarch_EnvironmentBrdf(f0, roughness, nv) * specularOcclusion;
    vec3 ambient = Engine_Ambient(n) * (1.0 - s.metallic) * s.albedo * occlusion;

    return direct + reflection + ambient + s.emission;
}

// Darkening of the creases where bodies merge: how far the field falls short
// of the free distance at two points along the normal.
float Raymarch_Occlusion(vec3 p, vec3 n, float scale) {
    float shortfall = 0.0;
    for (int i = 1; i <= 2; ++i) {
        float h = scale * float(i);
        shortfall += (h - Raymarch_Field(p + n * h).x) / (h * float(i));
    }
    return clamp(1.0 - _OcclusionStrength * shortfall, 0.0, 1.0);
}

// ---- the contact shadow ----

#ifdef ENGINE_HAS_CAMERA_DEPTH_TEXTURE
vec3 Raymarch_WorldFromDepth(vec2 uv, float depth) {
    vec4 ndc = vec4(uv * 2.0 - 1.0, (depth - gl_DepthRange.near) / gl_DepthRange.diff * 2.0 - 1.0, 1.0);
    vec4 w = u_InverseViewProjection * ndc;
    return w.xyz / w.w;
}

vec3 Raymarch_ReceiverPoint(vec2 uv) {
    return Raymarch_WorldFromDepth(uv, texture(u_CameraDepthTexture, uv).r);
}

// The receiver's normal from its neighbours, taking on each axis the side with
// the smaller depth step so that edges of the stage do not bend it.
vec3 Raymarch_ReceiverNormal(vec2 uv, vec3 p, vec3 towardsCamera) {
    vec2 px = u_ScreenParams.zw;
    vec3 r = Raymarch_ReceiverPoint(uv + vec2(px.x, 0.0)) - p;
    vec3 l = p - Raymarch_ReceiverPoint(uv - vec2(px.x, 0.0));
    vec3 u = Raymarch_ReceiverPoint(uv + vec2(0.0, px.y)) - p;
    vec3 d = p - Raymarch_ReceiverPoint(uv - vec2(0.0, px.y));
    vec3 dx = dot(r, r) < dot(l, l) ? r : l;
    vec3 dy = dot(u, u) < dot(d, d) ? u : d;
    vec3 n = cross(dx, dy);
    if (dot(n, n) < 1e-20) return vec3(0.0, 1.0, 0.0);
    n = normalize(n);
    return dot(n, towardsCamera) < 0.0 ? -n : n;
}

// Opacity of the body's soft shadow circle at receiver point p: full under a
// body resting on the surface, spreading and fading as the body rises, and
// gone before the proxy's edge.
float Raymarch_ContactShadow(vec3 p, vec3 n, vec3 c, float radius, float size, float reach) {
    vec3 d = c - p;
    float height = dot(d, n);
    if (height <= 0.0) return 0.0;
    float gap = clamp((height - radius) / size, 0.0, 1.0);
    float lateral = length(d - n * height);
    float inner = size * 0.35 * (1.0 - gap);
    float outer = size * (1.0 + 0.5 * gap);
    float disc = 1.0 - smoothstep(inner, outer, lateral);
    float rise = (1.0 - gap) * (1.0 - gap);
    float edge = 1.0 - smoothstep(reach * 0.8, reach, length(d));
    return disc * rise * edge;
}
#endif

void Raymarch_Miss(vec3 rd) {
#if defined(ENGINE_HAS_CAMERA_DEPTH_TEXTURE) && !defined(RAYMARCH_STATS) && !defined(RAYMARCH_REFERENCE)
    if (u_HasCameraDepthTexture != 0 && v_Radii.z > 0.0 && _ShadowStrength > 0.0) {
        vec2 uv = gl_FragCoord.xy * u_ScreenParams.zw;
        float depth = texture(u_CameraDepthTexture, uv).r;
        if (depth < 1.0) {
            vec3 p = Raymarch_WorldFromDepth(uv, depth);
            vec3 d = v_Center - p;
            if (dot(d, d) < v_Radii.w * v_Radii.w) {
                vec3 n = Raymarch_ReceiverNormal(uv, p, -rd);
                float a = clamp(_ShadowStrength, 0.0, 1.0) *
                          Raymarch_ContactShadow(p, n, v_Center, v_Radii.x, v_Radii.z, v_Radii.w);
                if (a > 1.0 / 512.0) {
                    o_Color = vec4(0.0, 0.0, 0.0, a);
                    // The receiver's own depth (a hair nearer, so that the equal test
                    // survives the round trip through the texture).
                    gl_FragDepth = max(depth - 1e-6, gl_FragCoord.z);
                    return;
                }
            }
        }
    }
#endif
    discard;
}

#ifdef RAYMARCH_SHADOW_CASTER
void main() {
    // The light's parallel ray through this texel, against this body's ellipsoid.
    vec3 rd = normalize(u_InverseView[2].xyz);
    vec3 ro = v_WorldPos - rd * (2.0 * v_Radii.y + 1.0);
    if (v_Own < 0) discard;
    Body o = Raymarch_Body(v_Own);
    float t = Raymarch_RayEllipsoid(o, ro, rd);
    if (t < 0.0) discard;
    o_Color = vec4(0.0);
    gl_FragDepth = max(Engine_DepthOf(ro + rd * t), gl_FragCoord.z);
}
#else
// This proxy's body, as the vertex stage read it (the same for every pixel, so no
// pixel looks it up by its own index).
Body Raymarch_Own() {
    Body o;
    o.c = v_Center;
    o.r = v_Radii.x;
    o.axis = v_OwnAxis.xyz;
    o.a = v_OwnAxis.w;
    o.b = v_OwnShape.x;
    o.rate = v_OwnShape.y;
    o.C = v_OwnShape.z;
    o.E = v_OwnShape.w;
    return o;
}

void main() {
    // The view ray through this pixel.
    vec3 ro, rd;
    // From the projection itself, which also holds in the light's shadow pass.
    bool orthographic = u_Projection[3][3] > 0.5;
#ifdef RAYMARCH_REFERENCE
    vec2 ndc = gl_FragCoord.xy * u_ScreenParams.zw * 2.0 - 1.0;
    vec4 nearPoint = u_InverseViewProjection * vec4(ndc, -1.0, 1.0);
    vec4 farPoint = u_InverseViewProjection * vec4(ndc, 1.0, 1.0);
    ro = nearPoint.xyz / nearPoint.w;
    rd = normalize(farPoint.xyz / farPoint.w - ro);
#else
    if (orthographic) {
        // Parallel rays: start each one a little in front of the proxy.
        rd = normalize(u_InverseView[2].xyz);
        ro = v_WorldPos - rd * (2.0 * v_Radii.y + 1.0);
    } else {
        ro = u_CameraPosition;
        rd = normalize(v_WorldPos - ro);
    }
#endif
    // World size of one pixel per unit of distance (orthographic: per pixel).
    float pixel = 2.0 / (u_Projection[1][1] * u_ScreenParams.y);

    int count = Raymarch_Count();
    vec2 segment;
#ifdef RAYMARCH_REFERENCE
    // Everything, from the near plane out to the farthest body.
    segment = vec2(0.0, 0.0);
    for (int i = 0; i < count; ++i) {
        Body o = Raymarch_Body(i);
        if (o.E <= 0.0) continue;
        segment.y = max(segment.y, distance(ro, o.c) + o.C);
        g_Bodies[g_Count++] = o;
    }
#else
    int nearCount = 0;
    segment = Raymarch_RaySphere(ro, rd, v_Center, v_Radii.y);
    segment.x = max(segment.x, 0.0);
    if (segment.x < segment.y) {
        // Only the bodies the vertex stage found near this proxy's liquid sphere.
        for (int bits = v_Candidates; bits != 0; bits &= bits - 1) {
            int i = findLSB(bits);
            Body o = Raymarch_Body(i);
            vec2 s = Raymarch_RaySphere(ro, rd, o.c, o.E);
            if (s.y > segment.x && s.x < segment.y) {
                g_Near |= 1 << i;
                ++nearCount;
            }
        }
    }
    // Not in the arrays, or not on this segment: nothing of ours to draw.
    if (v_Own < 0 || (g_Near & (1 << v_Own)) == 0) nearCount = 0;
#endif

    bool hit = false;
    bool analytic = false;
    bool marched = false;
    int steps = 0;
    float t = segment.x;
    float rate = 1.0;
    vec3 n = vec3(0.0, 1.0, 0.0);
#ifndef RAYMARCH_REFERENCE
    if (nearCount == 1) {
        // A body alone on this segment: its ellipsoid, solved exactly.
        // (The segment's sphere holds the ellipsoid with room to spare, so the
        // entry lies inside the segment whatever the rounding.)
        Body o = Raymarch_Own();
        float th = Raymarch_RayEllipsoid(o, ro, rd);
        if (th >= 0.0) {
            if (th <= segment.y) {
                hit = true;
                analytic = true;
                t = max(th, segment.x);
                rate = o.rate;
                vec3 q = Raymarch_Unstretch(o, ro + rd * t - o.c);
                n = normalize(Raymarch_Unstretch(o, q));
            }
        }
    } else if (nearCount > 1) {
        // The part of the segment this body owns in the power diagram of the
        // cover spheres: |p - c|^2 - C^2 is linear in t between two bodies.
        Body self = Raymarch_Own();
        vec3 ocSelf = ro - self.c;
        float powerSelf = dot(ocSelf, ocSelf) - self.C * self.C;
        for (int bits = g_Near & ~(1 << v_Own); bits != 0; bits &= bits - 1) {
            Body o = Raymarch_Body(findLSB(bits));
            vec3 oc = ro - o.c;
            float a = powerSelf - (dot(oc, oc) - o.C * o.C);
            float b = 2.0 * dot(rd, o.c - self.c);  // ownership holds while a + b t <= 0
            if (abs(b) < 1e-6) {
                if (a > 0.0) segment.y = -1.0;
            } else if (b > 0.0) {
                segment.y = min(segment.y, -a / b);
            } else {
                segment.x = max(segment.x, -a / b);
            }
        }
        t = segment.x;
    }
    if (nearCount > 1 && segment.x < segment.y)
#else
    if (g_Count > 1)
#endif
    {
        marched = true;
        int budget = max(_RayNum, 1);
        float last = 1e20;
        for (int i = 0; i < budget; ++i) {
            ++steps;
            vec2 f = Raymarch_Field(ro + rd * t);
            last = f.x;
            float eps = max(orthographic ? pixel : pixel * t, 1e-4) * 0.5;
            if (f.x < eps) {
                // One more (free) step lands closer to the surface, so that neighbouring
                // proxies, which start from different points, agree on the hit.
                t += f.x;
                hit = true;
                rate = f.y;
                break;
            }
            t += f.x;
            if (t > segment.y) break;
        }
        // Out of steps while grazing the surface: take it rather than leave a hole.
        if (!hit && t <= segment.y && last < 8.0 * max(orthographic ? pixel : pixel * t, 1e-4)) {
            hit = true;
            rate = Raymarch_Field(ro + rd * t).y;
        }
#ifdef RAYMARCH_REFERENCE
        if (hit) n = Raymarch_FieldNormal(ro + rd * t, max(orthographic ? pixel : pixel * t, 1e-4));
#else
        if (hit) n = normalize(Raymarch_FieldGradient(ro + rd * t).xyz);
#endif
    }

#if defined(RAYMARCH_STATS)
    if (!marched && !analytic) discard;
    o_Color = vec4(float(steps), marched ? 1.0 : 0.0, analytic ? 1.0 : 0.0, 0.0) / 255.0;
    return;
#else
    if (!hit) {
        Raymarch_Miss(rd);
        return;
    }
    vec3 p = ro + rd * t;
    vec3 v = -rd;
    if (dot(n, v) < 0.0 && analytic) n = -n;  // seen from inside (camera within the body)
    float occlusion = analytic ? 1.0 : Raymarch_Occlusion(p, n, 0.25 * Raymarch_K());
    Surface s = Raymarch_Surface(rate);
    o_Color = vec4(Raymarch_Shade(p, n, v, s, occlusion), 1.0);
    gl_FragDepth = max(Engine_DepthOf(p), gl_FragCoord.z);
#endif
}
#endif
