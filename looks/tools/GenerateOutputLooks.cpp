// Writes the output looks that ship with the program: one folder per look
// group under the given folder, each with its .cube tables and a
// localize.xml that names the group and its looks in the program's
// languages. Every table is computed here from a colour change of our own.
//
// Usage: lumvane_looksgen <folder>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Look.h"
#include "LookFile.h"
#include "LookGroup.h"

namespace {

// The size the engine host reads (2 to 16 points per axis).
constexpr int kTableSize = 16;

// The program's languages, in the order the name lists below give them.
const char* const kLanguages[] = { "en", "de", "fr", "es", "zh", "ru", "ko", "ja", "nl", "pt" };
// Sizes the names arrays below. A new language needs an entry in each of them: a list that is too
// long does not compile, but one that is too short does, and its last pointers are null, which
// namesOf turns into empty names.
constexpr int kLanguageCount = int(sizeof(kLanguages) / sizeof(kLanguages[0]));

using Rgb = std::array<float, 3>;
using Map = std::function<Rgb(Rgb)>;

// The max runs first and keeps its 0 when the comparison is false, so NaN comes out as 0 too.
// Steps that end in this clamp can feed std::pow, whose base must not be negative for a fractional
// exponent.
float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
// The Rec. 709 weights add up to 1, so a grey has its own value as luma.
float luma(const Rgb& c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }
float mix(float a, float b, float t) { return a + (b - a) * t; }

// Smooth S-shaped contrast around mid grey; amount 0 leaves the tone.
float contrast(float v, float amount)
{
    const float s = v - 0.5f;
    // The cubic term keeps 0, 0.5 and 1 in place for any amount, while the slope at the middle is
    // 1 + amount. With amount 0.4, an input of 0.25 has s = -0.25 and gives 0.5 - 0.35 + 0.025 =
    // 0.175. A negative amount flattens the middle: -0.2 takes 0.25 to 0.2875.
    const float curved = 0.5f + s * (1.0f + amount) - amount * 4.0f * s * s * s;
    // With t at 1, mix returns the curved value. The clamp matters for amounts above 0.5, where
    // the curve dips below 0 near black and passes 1 near white: at 0.8, inputs under about 0.138
    // all become black.
    return clamp01(mix(v, curved, 1.0f));
}

// Raised blacks and lowered whites (a matte print).
float fade(float v, float black, float white) { return black + v * (white - black); }

// Moves each channel away from the luma or toward it: k of 0 gives grey, 1 changes nothing, more
// than 1 strengthens the colour. Greys stay as they are, since each channel equals the luma.
Rgb saturate(Rgb c, float k)
{
    // Taken once before the loop, which overwrites c. Pure red with k = 0.5 has y = 0.2126 and
    // becomes about (0.606, 0.106, 0.106).
    const float y = luma(c);
    for (float& v : c)
        v = clamp01(y + (v - y) * k);
    return c;
}

// Shadows toward one colour and highlights toward another.
Rgb splitTone(Rgb c, const Rgb& shadows, const Rgb& highlights, float amount)
{
    // The luma is fixed before the channels change, so all three use the same weights.
    const float y = luma(c);
    // The squares keep the two tints apart: black gets only the shadow colour, white only the
    // highlight colour, and at a luma of 0.5 both weigh 0.25.
    const float ws = (1.0f - y) * (1.0f - y);
    const float wh = y * y;
    // The tint colours are offsets around 0.5, so a component of 0.5 leaves its channel alone. A
    // shadow blue of 0.62 with amount 0.9 lifts the blue of black by 0.9 * 0.12 = 0.108.
    for (int i = 0; i < 3; ++i)
        c[i] = clamp01(c[i] + amount * (ws * (shadows[i] - 0.5f) + wh * (highlights[i] - 0.5f)));
    return c;
}

Rgb gains(Rgb c, float r, float g, float b)
{
    c[0] = clamp01(c[0] * r);
    c[1] = clamp01(c[1] * g);
    c[2] = clamp01(c[2] * b);
    return c;
}

// Hands f the channel's value and its index (0 red, 1 green, 2 blue), so one function can treat
// the channels differently. The result is clamped, so f may overshoot.
Rgb perChannel(Rgb c, const std::function<float(float, int)>& f)
{
    for (int i = 0; i < 3; ++i)
        c[i] = clamp01(f(c[i], i));
    return c;
}

// Black and white from a channel mix, then a tone of paper.
Rgb mono(const Rgb& c, float r, float g, float b, float toneContrast, const Rgb& tint, float tintAmount)
{
    // Dividing by the sum keeps white at 1 even when the weights do not add up to 1. The sum must
    // not be 0.
    float y = clamp01((r * c[0] + g * c[1] + b * c[2]) / (r + g + b));
    y = contrast(y, toneContrast);
    Rgb out { y, y, y };
    // An untinted look passes an empty tint, which is all zeros. Without this test's amount of 0
    // it would count as a strong negative offset, not as neutral.
    if (tintAmount > 0) {
        // The weight is 0 at black and white and 1 at mid grey, so the paper tone leaves both ends
        // neutral. For Sepia, y = 0.5 gives red 0.5 + 0.55 * 0.25 = 0.6375, green 0.5275 and blue
        // 0.39.
        const float w = 4.0f * y * (1.0f - y);
        for (int i = 0; i < 3; ++i)
            out[i] = clamp01(y + tintAmount * w * (tint[i] - 0.5f));
    }
    return out;
}

// One table to write: its file name with extension, its names in the order of kLanguages, and the
// colour change sampled into it. The pointers refer to string literals, so nothing here has to be
// freed.
struct LookSpec {
    const char* file;
    const char* names[kLanguageCount];
    Map map;
};

// One folder with its localize.xml. The order of looks counts, since main numbers them from it.
struct GroupSpec {
    const char* folder;
    const char* names[kLanguageCount];
    std::vector<LookSpec> looks;
};

// Builds the whole list on each call. The maps capture nothing and work on display values from 0
// to 1. The order of steps inside a map is part of the look: a fade comes last so that no later
// contrast pulls the raised blacks down again.
std::vector<GroupSpec> groups()
{
    return {
        { "Film",
            { "Film", "Film", "Film", "Película", "胶片", "Плёнка", "필름", "フィルム", "Film", "Filme" },
            {
                { "FadedPrint.cube",
                    { "Faded Print", "Verblasster Abzug", "Tirage délavé", "Copia desvaída", "褪色照片",
                        "Выцветший отпечаток", "바랜 인화", "色あせたプリント", "Vervaagde afdruk", "Cópia desbotada" },
                    [](Rgb c) {
                        c = saturate(c, 0.75f);
                        return perChannel(c, [](float v, int i) {
                            // The comparison adds 0.02 for blue only, so black becomes (0.08,
                            // 0.08, 0.10), a faintly blue shadow, while white ends at 0.94 in all
                            // channels.
                            return fade(contrast(v, 0.1f), 0.08f + 0.02f * (i == 2), 0.94f);
                        });
                    } },
                { "WarmNegative.cube",
                    { "Warm Negative", "Warmes Negativ", "Négatif chaud", "Negativo cálido", "暖调负片",
                        "Тёплый негатив", "따뜻한 네거티브", "ウォームネガ", "Warm negatief", "Negativo quente" },
                    [](Rgb c) {
                        // The gains warm the whole range first; the split tone then puts some blue
                        // back into the shadows and warms the highlights further.
                        c = gains(c, 1.06f, 1.0f, 0.9f);
                        c = splitTone(c, { 0.45f, 0.5f, 0.56f }, { 0.58f, 0.53f, 0.42f }, 0.5f);
                        return perChannel(c, [](float v, int) { return fade(contrast(v, 0.15f), 0.04f, 0.97f); });
                    } },
                { "SlideFilm.cube",
                    { "Slide Film", "Diafilm", "Diapositive", "Diapositiva", "反转片", "Слайдовая плёнка",
                        "슬라이드 필름", "リバーサルフィルム", "Diafilm", "Diapositivo" },
                    [](Rgb c) {
                        c = saturate(c, 1.35f);
                        return perChannel(c, [](float v, int) { return contrast(v, 0.35f); });
                    } },
                { "CrossProcess.cube",
                    { "Cross Process", "Crossentwicklung", "Traitement croisé", "Proceso cruzado", "交叉冲洗",
                        "Кросс-процесс", "크로스 프로세스", "クロスプロセス", "Crossprocessing", "Processo cruzado" },
                    [](Rgb c) {
                        // Each channel gets its own curve, which gives shadows and highlights
                        // opposite casts: black becomes (0, 0.03, 0.12) and white (1, 1, 0.85).
                        return perChannel(c, [](float v, int i) {
                            if (i == 0)
                                return contrast(v, 0.4f);
                            // Scaling by 0.97 and adding 0.03 lifts black but keeps white at 1.
                            if (i == 1)
                                return contrast(v, 0.25f) * 0.97f + 0.03f;
                            // The negative amount flattens blue while red and green get steeper.
                            return fade(contrast(v, -0.3f), 0.12f, 0.85f);
                        });
                    } },
                { "InstantPhoto.cube",
                    { "Instant Photo", "Sofortbild", "Photo instantanée", "Foto instantánea", "拍立得",
                        "Моментальное фото", "즉석 사진", "インスタント写真", "Polaroidfoto", "Foto instantânea" },
                    [](Rgb c) {
                        c = saturate(c, 0.85f);
                        c = splitTone(c, { 0.42f, 0.52f, 0.6f }, { 0.6f, 0.55f, 0.4f }, 0.6f);
                        // No contrast step here: the fade alone squeezes the tones into 0.1 to
                        // 0.95.
                        return perChannel(c, [](float v, int) { return fade(v, 0.1f, 0.95f); });
                    } },
                { "SoftPastel.cube",
                    { "Soft Pastel", "Sanftes Pastell", "Pastel doux", "Pastel suave", "柔和粉彩", "Мягкая пастель",
                        "부드러운 파스텔", "ソフトパステル", "Zacht pastel", "Pastel suave" },
                    [](Rgb c) {
                        c = saturate(c, 0.6f);
                        return perChannel(c, [](float v, int i) {
                            // An exponent below 1 brightens the middle and leaves 0 and 1 alone:
                            // 0.5 becomes about 0.555, and the fade takes that to about 0.61 in
                            // green and blue. Red starts at 0.15 instead of 0.12, for pink
                            // shadows.
                            return fade(std::pow(v, 0.85f), 0.12f + 0.03f * (i == 0), 1.0f);
                        });
                    } },
                { "Vintage.cube",
                    { "Vintage", "Vintage", "Vintage", "Vintage", "复古", "Винтаж", "빈티지", "ヴィンテージ", "Vintage",
                        "Vintage" },
                    [](Rgb c) {
                        c = saturate(c, 0.55f);
                        // Desaturating first means that the warm cast from the gains keeps its
                        // full strength.
                        c = gains(c, 1.08f, 1.0f, 0.82f);
                        return perChannel(c, [](float v, int) { return fade(contrast(v, 0.1f), 0.09f, 0.9f); });
                    } },
            } },
        { "BlackAndWhite",
            { "Black and White", "Schwarzweiß", "Noir et blanc", "Blanco y negro", "黑白", "Чёрно-белое", "흑백",
                "モノクロ", "Zwart-wit", "Preto e branco" },
            {
                { "Neutral.cube",
                    { "Neutral", "Neutral", "Neutre", "Neutro", "中性", "Нейтральный", "중립", "ニュートラル",
                        "Neutraal", "Neutro" },
                    [](Rgb c) { return mono(c, 0.2126f, 0.7152f, 0.0722f, 0.0f, {}, 0); } },
                { "HighContrast.cube",
                    { "High Contrast", "Hoher Kontrast", "Contraste élevé", "Alto contraste", "高对比度",
                        "Высокий контраст", "고대비", "ハイコントラスト", "Hoog contrast", "Alto contraste" },
                    [](Rgb c) { return mono(c, 0.3f, 0.6f, 0.1f, 0.6f, {}, 0); } },
                { "SoftMatte.cube",
                    { "Soft Matte", "Weich matt", "Mat doux", "Mate suave", "柔和哑光", "Мягкий матовый",
                        "부드러운 매트", "ソフトマット", "Zacht mat", "Mate suave" },
                    [](Rgb c) {
                        // The negative contrast softens the middle tones, then the fade limits the
                        // range to 0.1 to 0.92. All channels get the same treatment, so the result
                        // stays grey.
                        Rgb m = mono(c, 0.25f, 0.65f, 0.1f, -0.2f, {}, 0);
                        return perChannel(m, [](float v, int) { return fade(v, 0.1f, 0.92f); });
                    } },
                { "RedFilter.cube",
                    { "Red Filter", "Rotfilter", "Filtre rouge", "Filtro rojo", "红色滤镜", "Красный фильтр",
                        "빨강 필터", "レッドフィルター", "Roodfilter", "Filtro vermelho" },
                    [](Rgb c) { return mono(c, 0.8f, 0.2f, 0.0f, 0.25f, {}, 0); } },
                { "GreenFilter.cube",
                    { "Green Filter", "Grünfilter", "Filtre vert", "Filtro verde", "绿色滤镜", "Зелёный фильтр",
                        "초록 필터", "グリーンフィルター", "Groenfilter", "Filtro verde" },
                    [](Rgb c) { return mono(c, 0.15f, 0.8f, 0.05f, 0.15f, {}, 0); } },
                { "Sepia.cube",
                    { "Sepia", "Sepia", "Sépia", "Sepia", "棕褐色", "Сепия", "세피아", "セピア", "Sepia", "Sépia" },
                    [](Rgb c) { return mono(c, 0.3f, 0.59f, 0.11f, 0.1f, { 0.75f, 0.55f, 0.3f }, 0.55f); } },
                { "Selenium.cube",
                    { "Selenium", "Selen", "Sélénium", "Selenio", "硒调", "Селен", "셀레늄", "セレン調", "Seleen",
                        "Selênio" },
                    [](Rgb c) { return mono(c, 0.3f, 0.59f, 0.11f, 0.3f, { 0.58f, 0.45f, 0.6f }, 0.35f); } },
            } },
        { "WarmAndCool",
            { "Warm and Cool", "Warm und kühl", "Chaud et froid", "Cálido y frío", "暖色与冷色", "Тёплые и холодные",
                "따뜻하게 · 차갑게", "暖色と寒色", "Warm en koel", "Quente e frio" },
            {
                { "GoldenHour.cube",
                    { "Golden Hour", "Goldene Stunde", "Heure dorée", "Hora dorada", "黄金时刻", "Золотой час",
                        "골든 아워", "ゴールデンアワー", "Gouden uur", "Hora dourada" },
                    [](Rgb c) {
                        // Mid grey becomes (0.56, 0.51, 0.4); saturating afterwards strengthens
                        // this cast along with the picture's own colours.
                        c = gains(c, 1.12f, 1.02f, 0.8f);
                        return saturate(c, 1.1f);
                    } },
                { "WarmGlow.cube",
                    { "Warm Glow", "Warmer Schein", "Lueur chaude", "Resplandor cálido", "暖光", "Тёплое сияние",
                        "따뜻한 빛", "暖かな光", "Warme gloed", "Brilho quente" },
                    [](Rgb c) {
                        c = splitTone(c, { 0.55f, 0.5f, 0.45f }, { 0.62f, 0.55f, 0.4f }, 0.7f);
                        // An exponent just below 1 lifts the middle tones without moving black or
                        // white.
                        return perChannel(c, [](float v, int) { return std::pow(v, 0.92f); });
                    } },
                { "SunnyAfternoon.cube",
                    { "Sunny Afternoon", "Sonniger Nachmittag", "Après-midi ensoleillé", "Tarde soleada", "阳光午后",
                        "Солнечный день", "화창한 오후", "晴れた午後", "Zonnige middag", "Tarde ensolarada" },
                    [](Rgb c) {
                        c = gains(c, 1.06f, 1.03f, 0.9f);
                        c = saturate(c, 1.2f);
                        return perChannel(c, [](float v, int) { return contrast(v, 0.12f); });
                    } },
                { "CoolMorning.cube",
                    { "Cool Morning", "Kühler Morgen", "Matin frais", "Mañana fresca", "清冷早晨", "Прохладное утро",
                        "서늘한 아침", "涼しい朝", "Koele ochtend", "Manhã fresca" },
                    [](Rgb c) {
                        c = gains(c, 0.92f, 1.0f, 1.1f);
                        // With white left at 1, the fade only raises black to 0.03.
                        return perChannel(c, [](float v, int) { return fade(v, 0.03f, 1.0f); });
                    } },
                { "WinterBlue.cube",
                    { "Winter Blue", "Winterblau", "Bleu d'hiver", "Azul invernal", "冬日蓝", "Зимний синий",
                        "겨울 블루", "ウィンターブルー", "Winterblauw", "Azul de inverno" },
                    [](Rgb c) {
                        c = saturate(c, 0.8f);
                        // Runs after the desaturation, so the blue cast is not weakened by it.
                        // Blue clips from about 0.85 upward, since 0.85 * 1.18 is just over 1.
                        c = gains(c, 0.86f, 0.98f, 1.18f);
                        return perChannel(c, [](float v, int) { return contrast(v, 0.1f); });
                    } },
                { "Moonlight.cube",
                    { "Moonlight", "Mondlicht", "Clair de lune", "Luz de luna", "月光", "Лунный свет", "달빛",
                        "月明かり", "Maanlicht", "Luar" },
                    [](Rgb c) {
                        c = saturate(c, 0.5f);
                        c = gains(c, 0.8f, 0.92f, 1.15f);
                        // The exponent above 1 darkens the middle tones, and the factor keeps even
                        // the brightest channel at 0.95 or below.
                        return perChannel(c, [](float v, int) { return std::pow(v, 1.15f) * 0.95f; });
                    } },
            } },
        { "Cinematic",
            { "Cinematic", "Kino", "Cinéma", "Cinematográfico", "电影感", "Кино", "시네마틱", "シネマティック",
                "Filmisch", "Cinematográfico" },
            {
                { "TealAndOrange.cube",
                    { "Teal and Orange", "Blaugrün und Orange", "Bleu canard et orange", "Verde azulado y naranja",
                        "青橙", "Бирюза и оранжевый", "틸 앤 오렌지", "ティール＆オレンジ", "Blauwgroen en oranje",
                        "Azul-petróleo e laranja" },
                    [](Rgb c) {
                        // Black becomes (0, 0.045, 0.108), as the red offset of -0.135 is clamped,
                        // and white becomes (1, 1, 0.892). The contrast that follows spreads the
                        // tones but keeps the split.
                        c = splitTone(c, { 0.35f, 0.55f, 0.62f }, { 0.65f, 0.52f, 0.38f }, 0.9f);
                        return perChannel(c, [](float v, int) { return contrast(v, 0.15f); });
                    } },
                { "Blockbuster.cube",
                    { "Blockbuster", "Blockbuster", "Superproduction", "Taquillazo", "大片", "Блокбастер",
                        "블록버스터", "ブロックバスター", "Kaskraker", "Sucesso de bilheteria" },
                    [](Rgb c) {
                        // Saturates before the split tone, so only the picture's own colours are
                        // boosted, not the tint.
                        c = saturate(c, 1.15f);
                        c = splitTone(c, { 0.4f, 0.52f, 0.6f }, { 0.6f, 0.53f, 0.45f }, 0.6f);
                        return perChannel(c, [](float v, int) { return contrast(v, 0.3f); });
                    } },
                { "Noir.cube",
                    { "Noir", "Noir", "Noir", "Cine negro", "黑色电影", "Нуар", "누아르", "ノワール", "Noir", "Noir" },
                    [](Rgb c) {
                        // At 0.8 the contrast turns greys under about 0.138 fully black and those
                        // above about 0.862 fully white; the exponent then darkens what lies
                        // between.
                        Rgb m = mono(c, 0.3f, 0.6f, 0.1f, 0.8f, {}, 0);
                        return perChannel(m, [](float v, int) { return std::pow(v, 1.2f); });
                    } },
                { "SilverRetention.cube",
                    { "Silver Retention", "Silberrückhalt", "Rétention d'argent", "Retención de plata", "留银",
                        "Сохранение серебра", "은 잔류", "銀残し", "Zilverbehoud", "Retenção de prata" },
                    [](Rgb c) {
                        c = saturate(c, 0.45f);
                        return perChannel(c, [](float v, int) { return contrast(v, 0.45f); });
                    } },
                { "NightCity.cube",
                    { "Night City", "Nachtstadt", "Ville de nuit", "Ciudad nocturna", "夜城", "Ночной город",
                        "밤의 도시", "夜の街", "Nachtstad", "Cidade noturna" },
                    [](Rgb c) {
                        c = splitTone(c, { 0.4f, 0.45f, 0.68f }, { 0.62f, 0.5f, 0.55f }, 0.8f);
                        // Here saturation follows the split tone and so strengthens the tint as
                        // well.
                        c = saturate(c, 1.1f);
                        return perChannel(c, [](float v, int) { return std::pow(v, 1.1f); });
                    } },
                { "DesertHeat.cube",
                    { "Desert Heat", "Wüstenhitze", "Chaleur du désert", "Calor del desierto", "沙漠热浪",
                        "Зной пустыни", "사막의 열기", "砂漠の熱気", "Woestijnhitte", "Calor do deserto" },
                    [](Rgb c) {
                        c = gains(c, 1.12f, 1.0f, 0.75f);
                        c = saturate(c, 0.9f);
                        // Contrast first, then the fade, so black stays at 0.05 whatever the
                        // contrast does.
                        return perChannel(c, [](float v, int) { return fade(contrast(v, 0.2f), 0.05f, 1.0f); });
                    } },
                { "MutedDrama.cube",
                    { "Muted Drama", "Gedämpftes Drama", "Drame feutré", "Drama apagado", "低调戏剧",
                        "Приглушённая драма", "차분한 드라마", "抑えたドラマ", "Gedempt drama", "Drama suave" },
                    [](Rgb c) {
                        c = saturate(c, 0.65f);
                        c = splitTone(c, { 0.45f, 0.5f, 0.55f }, { 0.55f, 0.52f, 0.47f }, 0.5f);
                        return perChannel(c, [](float v, int) { return fade(contrast(v, 0.25f), 0.05f, 0.95f); });
                    } },
            } },
    };
}

// Pairs the two lists by position, so their order must match. The language codes are plain ASCII;
// the names are read as UTF-8, so the source must be stored and compiled as UTF-8.
QMap<QString, QString> namesOf(const char* const names[kLanguageCount])
{
    QMap<QString, QString> map;
    for (int i = 0; i < kLanguageCount; ++i)
        map.insert(QLatin1String(kLanguages[i]), QString::fromUtf8(names[i]));
    return map;
}

// Samples the map on an even grid and returns the whole .cube file: header, then 16 * 16 * 16 =
// 4096 lines of output colours. The input colours are not written; a line's position stands for
// them.
QByteArray cubeText(const QString& title, const Map& map)
{
    QByteArray text = "TITLE \"" + title.toUtf8() + "\"\nLUT_3D_SIZE " + QByteArray::number(kTableSize)
        + "\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\n";
    char line[64];
    // Red must change fastest and blue slowest, as the .cube format expects. Swapping the loops
    // would still give a file that reads well, but with its colour axes exchanged.
    for (int b = 0; b < kTableSize; ++b)
        for (int g = 0; g < kTableSize; ++g)
            for (int r = 0; r < kTableSize; ++r) {
                // Divides by 15, not 16, so the first point lies at 0 and the last at 1, the ends
                // of the stated domain.
                const float step = 1.0f / float(kTableSize - 1);
                const Rgb out = map({ r * step, g * step, b * step });
                // The clamp holds each number to eight characters, so a line takes 27 and fits the
                // buffer with its closing zero.
                std::snprintf(line, sizeof(line), "%.6f %.6f %.6f\n", clamp01(out[0]), clamp01(out[1]),
                    clamp01(out[2]));
                text += line;
            }
    return text;
}

// QSaveFile writes to a temporary file and puts it in place at commit. If opening, writing or
// committing fails, the chain stops and an older file at this path stays as it was.
bool writeFile(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

} // namespace

// Returns 2 for a wrong call and 1 at the first failure; groups and tables finished by then stay
// on disk.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumvane_looksgen <folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    // The range loop keeps the returned vector alive until it ends, so spec and lookSpec stay
    // valid.
    for (const GroupSpec& spec : groups()) {
        const QString folder = root.filePath(QLatin1String(spec.folder));
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "cannot create %s\n", qUtf8Printable(folder));
            return 1;
        }
        LookGroup group;
        group.setNames(namesOf(spec.names));
        int order = 0;
        for (const LookSpec& lookSpec : spec.looks) {
            const QString file = QLatin1String(lookSpec.file);
            // The title inside the table is the file name without its extension, such as
            // FadedPrint, not one of the translated names.
            if (!writeFile(QDir(folder).filePath(file), cubeText(QFileInfo(file).completeBaseName(), lookSpec.map))) {
                std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(file));
                return 1;
            }
            auto* look = new Look;
            look->setFileName(file);
            look->setNames(namesOf(lookSpec.names));
            // Numbers start at 1 within each group, so the first Film look gets 1 and the second
            // 2.
            look->setOrder(++order);
            group.appendLook(look);
        }
        // Reached only when all of the group's tables are written, so the description never names
        // one that failed in this run. The group is declared earlier and therefore outlives the
        // description that is given its address.
        LookFile description;
        description.setGroups({ &group });
        // Written beside, then moved over the old one.
        const QString xml = QDir(folder).filePath(QStringLiteral("localize.xml"));
        const QString partial = xml + QStringLiteral(".part");
        // Clears what an interrupted run may have left; the result is ignored because the file is
        // usually absent.
        QFile::remove(partial);
        // The order matters: the old file is removed only after the new one is saved, and it has
        // to go before the rename, as QFile::rename does not replace an existing file.
        if (!description.save(partial) || (QFile::exists(xml) && !QFile::remove(xml)) || !QFile::rename(partial, xml)) {
            std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(xml));
            return 1;
        }
    }
    return 0;
}
