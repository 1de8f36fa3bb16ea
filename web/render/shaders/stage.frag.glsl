// The ink seen through an optional fisheye lens, fading at the top and bottom.
precision highp float;

uniform sampler2D ink;
uniform float lens;

varying vec2 texUv;

#ifdef INK_PREMULTIPLIED
// The ink arrives as the canvas stores it: colour already multiplied by alpha.
// Filtering straight colour, as a texture un-premultiplied on upload is filtered,
// keeps the picture of the usual upload without its cost on the CPU.
vec4 straightTexel(ivec2 at, ivec2 size) {
  vec4 p = texelFetch(ink, clamp(at, ivec2(0), size - 1), 0);
  return p.a > 0.0 ? vec4(p.rgb / p.a, p.a) : vec4(0.0);
}

vec4 straightBilinear(vec2 at) {
  ivec2 size = textureSize(ink, 0);
  vec2 texel = at * vec2(size) - 0.5;
  vec2 cell = floor(texel);
  vec2 f = texel - cell;
  ivec2 i = ivec2(cell);
  vec4 top = mix(straightTexel(i, size), straightTexel(i + ivec2(1, 0), size), f.x);
  vec4 bottom = mix(straightTexel(i + ivec2(0, 1), size), straightTexel(i + ivec2(1, 1), size), f.x);
  return mix(top, bottom, f.y);
}
#endif

void main() {
  vec2 p = (texUv - 0.5) * 2.0;
  float r = dot(p, p);
  // 0.72 in the middle (magnified), 1 on the ring r = 7/9, squeezed beyond it.
  vec2 q = p * (1.0 + lens * (0.72 + 0.36 * r - 1.0));
  vec2 uv = 0.5 + 0.5 * q;
  if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) discard;
#ifdef INK_UNFLIPPED
  // The canvas went up top row first, so the top of the quad (v = 1) reads row 0.
  vec2 at = vec2(uv.x, 1.0 - uv.y);
#else
  vec2 at = uv;
#endif
#ifdef INK_PREMULTIPLIED
  vec4 c = straightBilinear(at);
#else
  vec4 c = texture2D(ink, at);
#endif
  // Measured on the quad, not on the lensed image.
  float fade = 1.0 - smoothstep(0.70, 1.0, abs(p.y));
  gl_FragColor = vec4(c.rgb, c.a * fade);
}
