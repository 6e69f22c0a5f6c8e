#version 120
#extension GL_ARB_texture_rectangle : enable

// Dynamic tone step. Each model value is a (gain, offset) pair that maps a
// sample v in 0..1 to gain * v + offset; the strength is folded in already.
//   globalTransform  64 x 1: gain of intensity node i, channel c at texel
//                    5 + 6i + 2c, its offset at the texel after it
//   localTransform  512 x 16: (gain, offset) of grid node (row, col),
//                    intensity node i, channel c at texel (40 + 27col + 3i + c, row)
//   fusionTransform 256 x 1: weight of the local model at grid node 16row + col
// The zero texels around the tables stand for the node above the top one,
// which is only ever read with weight 0.

uniform sampler2D inputImageTexture;
uniform sampler2DRect globalTransform;
uniform sampler2DRect localTransform;
uniform sampler2DRect fusionTransform;

uniform float divider;    // the original shows before this position
uniform int displayMode;  // 0 full, 1 global, 2 local, 3 fusion, 4 global with curves
uniform float wb;         // 0 keeps the input hue, 1 takes the models' colours
uniform int orientation;  // 0, 90, 180 or 270
uniform float sampleUnit; // one step of the image's samples: 1/255 or 1/65535

varying vec2 textureCoordinate;

const float kGridTop = 15.0 - 1e-7;
const float kToneTop = 8.0 - 1e-7;

float globalTable(float texel)
{
    return texture2DRect(globalTransform, vec2(texel + 0.5, 0.5)).r;
}

// Global gain and offset of channel c at the intensity position z (nodes).
vec2 globalModel(float z, float c)
{
    float lower = floor(z);
    float wUpper = z - lower;
    float wLower = (lower + 1.0) - z;
    float texel = 5.0 + 6.0 * lower + 2.0 * c;
    vec2 a = vec2(globalTable(texel), globalTable(texel + 1.0));
    vec2 b = vec2(globalTable(texel + 6.0), globalTable(texel + 7.0));
    return wLower * a + wUpper * b;
}

// Local gain and offset of channel c at one grid node, interpolated over
// the intensity nodes.
vec2 localNode(float row, float col, float lower, float wLower, float wUpper, float c)
{
    float texel = 40.0 + 27.0 * col + 3.0 * lower + c;
    vec2 a = texture2DRect(localTransform, vec2(texel + 0.5, row + 0.5)).rg;
    vec2 b = texture2DRect(localTransform, vec2(texel + 3.5, row + 0.5)).rg;
    return wLower * a + wUpper * b;
}

vec2 localModel(vec2 node, vec2 wLowerXY, vec2 wUpperXY, float z, float c)
{
    float lower = floor(z);
    float wUpper = z - lower;
    float wLower = (lower + 1.0) - z;
    vec2 top = wLowerXY.x * localNode(node.y, node.x, lower, wLower, wUpper, c)
        + wUpperXY.x * localNode(node.y, node.x + 1.0, lower, wLower, wUpper, c);
    vec2 bottom = wLowerXY.x * localNode(node.y + 1.0, node.x, lower, wLower, wUpper, c)
        + wUpperXY.x * localNode(node.y + 1.0, node.x + 1.0, lower, wLower, wUpper, c);
    return wLowerXY.y * top + wUpperXY.y * bottom;
}

float fusionTable(float row, float col)
{
    return texture2DRect(fusionTransform, vec2(16.0 * row + col + 0.5, 0.5)).r;
}

// The global tone curve of one channel at the tone x.
float globalCurve(float x, float c)
{
    vec2 m = globalModel(x * kToneTop, c);
    return m.x * x + m.y;
}

void main()
{
    vec2 uv = textureCoordinate;
    vec4 v = texture2D(inputImageTexture, uv);

    vec2 zs = uv * kGridTop;
    vec2 node = floor(zs);
    vec2 wUpperXY = zs - node;
    vec2 wLowerXY = (node + 1.0) - zs;
    vec3 zt = v.rgb * kToneTop;

    vec2 gr = globalModel(zt.r, 0.0);
    vec2 gg = globalModel(zt.g, 1.0);
    vec2 gb = globalModel(zt.b, 2.0);
    vec3 globalValue = vec3(gr.x, gg.x, gb.x) * v.rgb + vec3(gr.y, gg.y, gb.y);

    vec2 lr = localModel(node, wLowerXY, wUpperXY, zt.r, 0.0);
    vec2 lg = localModel(node, wLowerXY, wUpperXY, zt.g, 1.0);
    vec2 lb = localModel(node, wLowerXY, wUpperXY, zt.b, 2.0);
    vec3 localValue = vec3(lr.x, lg.x, lb.x) * v.rgb + vec3(lr.y, lg.y, lb.y);

    float fusionTop = wLowerXY.x * fusionTable(node.y, node.x) + wUpperXY.x * fusionTable(node.y, node.x + 1.0);
    float fusionBottom = wLowerXY.x * fusionTable(node.y + 1.0, node.x)
        + wUpperXY.x * fusionTable(node.y + 1.0, node.x + 1.0);
    float fusion = wLowerXY.y * fusionTop + wUpperXY.y * fusionBottom;

    if (displayMode == 4) {
        vec3 curve = 1.0 - vec3(globalCurve(uv.x, 0.0), globalCurve(uv.x, 1.0), globalCurve(uv.x, 2.0));
        if (abs(uv.y - curve.r) < 0.001)
            gl_FragColor = vec4(1.0, 0.0, 0.0, v.a);
        else if (abs(uv.y - curve.g) < 0.001)
            gl_FragColor = vec4(0.0, 1.0, 0.0, v.a);
        else if (abs(uv.y - curve.b) < 0.001)
            gl_FragColor = vec4(0.0, 0.0, 1.0, v.a);
        else if (abs(uv.y - (1.0 - uv.x)) < 0.001)
            gl_FragColor = vec4(1.0, 1.0, 1.0, v.a);
        else
            gl_FragColor = vec4(clamp(globalValue, 0.0, 1.0), v.a);
        return;
    }

    bool original;
    if (orientation == 90)
        original = 1.0 - uv.y < divider;
    else if (orientation == 180)
        original = 1.0 - uv.x < divider;
    else if (orientation == 270)
        original = uv.y < divider;
    else
        original = uv.x < divider;
    if (original) {
        gl_FragColor = v;
        return;
    }

    if (displayMode == 1) {
        gl_FragColor = vec4(clamp(globalValue, 0.0, 1.0), v.a);
    } else if (displayMode == 2) {
        gl_FragColor = vec4(clamp(localValue, 0.0, 1.0), v.a);
    } else if (displayMode == 3) {
        gl_FragColor = vec4(vec3(clamp(fusion, 0.0, 1.0)), v.a);
    } else {
        // The exposure ratio and the colour mix use the fused value before
        // clamping, and one sample step on both sums keeps black pixels
        // defined, as the software step does, so both give the same image.
        vec3 fused = mix(globalValue, localValue, fusion);
        float exposure = (fused.r + fused.g + fused.b + sampleUnit) / (v.r + v.g + v.b + sampleUnit);
        vec3 rgb = v.rgb * exposure * (1.0 - wb) + wb * fused;
        gl_FragColor = vec4(clamp(rgb, 0.0, 1.0), v.a);
    }
}
