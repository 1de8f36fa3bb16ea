// The ink seen through an optional fisheye lens, fading at the top and bottom.
precision highp float;

uniform sampler2D ink;
uniform float lens;

varying vec2 texUv;

// The ink's straight (not premultiplied) colour at a point of the quad, v upwards. It is defined
// by the way the ink goes up to the GPU: ink-direct.glsl for the stage.
vec4 inkAt(vec2 uv);

void main() {
  vec2 p = (texUv - 0.5) * 2.0;
  float r = dot(p, p);
  // 0.72 in the middle (magnified), 1 on the ring r = 7/9, squeezed beyond it.
  vec2 q = p * (1.0 + lens * (0.72 + 0.36 * r - 1.0));
  vec2 uv = 0.5 + 0.5 * q;
  if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) discard;
  vec4 c = inkAt(uv);
  // Measured on the quad, not on the lensed image.
  float fade = 1.0 - smoothstep(0.70, 1.0, abs(p.y));
  gl_FragColor = vec4(c.rgb, c.a * fade);
}
