// Shading shared by the standard lit shaders (and usable by others): a GGX
// specular lobe with Schlick Fresnel and a Lambert diffuse term for the main
// light, plus ambient light and a pre-filtered environment reflection.
// Scaled so that a white surface facing a light of intensity 1 shows its albedo.
#ifndef ENGINE_LIGHTING_GLSL
#define ENGINE_LIGHTING_GLSL

const float ENGINE_PI = 3.14159265;

struct Surface {
    vec3 albedo;
    float metallic;
    float smoothness;
    vec3 normal;    // world, unit
    vec3 position;  // world
};

vec3 ViewDirection(vec3 worldPos) {
    // Orthographic cameras look along their forward axis everywhere.
    if (u_ProjectionParams.z > 0.5) return -normalize(u_InverseView[2].xyz);
    return normalize(u_CameraPosition - worldPos);
}

// Split-sum environment BRDF approximation for mobile (analytic fit).
vec2 EnvironmentBRDF(float perceptualRoughness, float nDotV) {
    const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 r = perceptualRoughness * c0 + c1;
    float a004 = min(r.x * r.x, exp2(-9.28 * nDotV)) * r.x + r.y;
    return vec2(-1.04, 1.04) * a004 + r.zw;
}

vec3 ShadeSurface(Surface s) {
    vec3 n = s.normal;
    vec3 v = ViewDirection(s.position);
    vec3 l = normalize(u_MainLightDirection);
    vec3 h = normalize(l + v);
    float nDotL = max(dot(n, l), 0.0);
    float nDotV = max(dot(n, v), 1e-4);
    float nDotH = max(dot(n, h), 0.0);
    float lDotH = max(dot(l, h), 0.0);
    float perceptualRoughness = 1.0 - s.smoothness;
    float a = max(perceptualRoughness * perceptualRoughness, 0.002);
    float a2 = a * a;
    vec3 diffuseColor = s.albedo * (1.0 - s.metallic);
    vec3 f0 = mix(vec3(0.04), s.albedo, s.metallic);

    float d = nDotH * nDotH * (a2 - 1.0) + 1.0;
    float D = a2 / (ENGINE_PI * d * d);
    float k = a * 0.5;
    float vis = 0.25 / ((nDotL * (1.0 - k) + k) * (nDotV * (1.0 - k) + k));
    vec3 F = f0 + (1.0 - f0) * pow(1.0 - lDotH, 5.0);
    vec3 direct = (diffuseColor + D * vis * F * ENGINE_PI) * u_MainLightColor * nDotL;
    float shadow = Engine_MainLightShadow(s.position, n);

    vec3 ambient = Engine_Ambient(n) * diffuseColor;
    vec3 r = reflect(-v, n);
    vec2 ab = EnvironmentBRDF(perceptualRoughness, nDotV);
    vec3 reflection = Engine_Environment(r, perceptualRoughness) * (f0 * ab.x + ab.y);
    return direct * shadow + ambient + reflection;
}

#endif
