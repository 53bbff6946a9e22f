// The page curl's shaders. One full-screen triangle; the fragment shader rolls the front page over the
// back page for progress uP. `curlReference.ts` is the same arithmetic in TypeScript: change both together.

export const CURL_VERTEX_SHADER = `
attribute vec2 aPos;
varying vec2 vUv;
void main() {
  vUv = vec2(aPos.x * 0.5 + 0.5, 1.0 - (aPos.y * 0.5 + 0.5));
  gl_Position = vec4(aPos, 0.0, 1.0);
}
`;

export const CURL_FRAGMENT_SHADER = `
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D uFront;
uniform sampler2D uBack;
uniform float uP;
uniform float uMirror;
uniform float uTilt;
uniform float uRmax;
uniform float uShadow;
uniform float uHilite;
uniform float uWrap;
uniform float uGhost;
varying vec2 vUv;

const float PI = 3.141592653589793;

vec3 front(vec2 uv) { return texture2D(uFront, uv).rgb; }

void main() {
  float u = vUv.x;
  float v = vUv.y;
  float p = uP;
  bool mirrored = uMirror > 0.5;
  vec3 paper = max(max(front(vec2(0.006, 0.02)), front(vec2(0.006, 0.98))), front(vec2(0.5, 0.006)));
  float x = mirrored ? 1.0 - u : u;

  float f0 = 1.0 - p;
  // sin(PI) is not quite 0 in float: the page at rest and the page fully turned carry no curl at all
  float s = (p <= 0.0 || p >= 1.0) ? 0.0 : sin(PI * p);
  float f = f0 + uTilt * s * (0.5 - v);
  float L = 1.0 - f0;
  float R = min(uRmax * s, L / PI * 0.92);
  float K = max(0.0, L - PI * R);

  // 0 uncovered page, 1 flat front, 2 flat back of the turned paper, 3 the curl
  int layer = 0;
  float height = -1.0;
  if (x <= f) { layer = 1; height = 0.0; }
  if (x >= f - K && x <= f) { layer = 2; height = 2.0 * R; }
  float theta = 0.0;
  if (R > 0.0001) {
    float w = (x - f) / R;
    if (w >= 0.0 && w <= 1.0) {
      float t = PI - asin(w);
      float hc = R * (1.0 - cos(t));
      if (hc > height) { layer = 3; height = hc; theta = t; }
    }
  }

  vec3 color;
  if (layer == 0) {
    color = texture2D(uBack, vec2(u, v)).rgb;
  } else if (layer == 1) {
    color = texture2D(uFront, vec2(u, v)).rgb;
  } else if (layer == 3) {
    float nz = -cos(theta);
    float nx = mirrored ? -sin(theta) : sin(theta);
    vec3 N = vec3(nx, 0.0, nz);
    float a = pow(1.0 - min(1.0, abs(nz) / 0.6), 1.6) * uWrap;
    float m = clamp(f + R * theta, 0.0, 1.0);
    if (mirrored) m = 1.0 - m;
    vec3 base = mix(paper, front(vec2(m, v)), a);
    vec3 Ld = normalize(vec3(-0.34, 0.24, 0.91));
    float diffuse = 0.66 + 0.34 * max(dot(N, Ld), 0.0);
    vec3 H = normalize(Ld + vec3(0.0, 0.0, 1.0));
    float luma = dot(paper, vec3(0.299, 0.587, 0.114));
    float spec = uHilite * pow(max(dot(N, H), 0.0), 18.0) * mix(0.3, 1.0, luma);
    color = clamp(base * diffuse + vec3(spec), 0.0, 1.0);
  } else {
    float shade = clamp((f - x) / max(K, 0.0001), 0.0, 1.0);
    color = mix(paper, front(vec2(1.0 - u, v)), uGhost) * (0.985 - 0.07 * shade);
  }

  if (R > 0.0001) {
    float e = f + R;
    if (x >= e) color *= 1.0 - exp(-1.9 * (x - e) / 0.13) * uShadow;
    color *= 1.0 - 0.22 * exp(-abs(x - e) / 0.008);
    if (K > 0.002) {
      float g = f - K;
      color *= 1.0 - 0.55 * exp(-abs(x - g) / 0.0035);
      // the contact shadow on the page just beyond the free edge, fading away from it
      if (x < g) color *= 1.0 - 0.26 * exp(-2.6 * (g - x) / 0.045);
    }
  }
  gl_FragColor = vec4(color, 1.0);
}
`;
