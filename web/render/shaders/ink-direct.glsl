// The ink arrives as the canvas stores it: top row first, colour already multiplied by alpha.
// Filtering straight colour, as a texture un-premultiplied on upload is filtered, keeps the
// picture of three.js's usual upload without that upload's flip and division on the CPU.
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

vec4 inkAt(vec2 uv) {
  // Row 0 is the top of the canvas, so the top of the quad (v = 1) reads it.
  return straightBilinear(vec2(uv.x, 1.0 - uv.y));
}
