/*
 * Fixes the binary layout through which a host and an effect call each other. Each command arrives
 * at one entry point with an input record, an output record and the parameter array. The input
 * record leads to everything the effect can call back: the interaction callbacks held in it, the
 * utility callbacks behind a pointer, and the broker that hands out suites. A suite arrives as an
 * untyped pointer, so name, version and struct must agree. Reordering or resizing a field on one
 * side only makes the other side read the wrong bytes.
 */
#pragma once
// Our own declarations of the After Effects effect API as Velvane.aex uses it: the entry
// point's commands and records, parameter definitions, effect worlds, the callback tables in
// the input record and the suites acquired by name and version through the basic suite
// broker. Only what the adapter and its simulated host use; plain C, no SDK header.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t PF_Err;
typedef int32_t PF_Cmd;
typedef int32_t SPErr;
// The outer pointer stays put while the host may move the block, so a saved copy of the inner
// pointer can go stale.
typedef void** PF_Handle;            /* a relocatable host memory block */
typedef struct PF_ProgressInfo* PF_ProgPtr; /* the effect reference of the calling instance */

/* Error codes */
enum {
  PF_Err_NONE = 0,
  PF_Err_OUT_OF_MEMORY = 4,
  PF_Err_INTERNAL_STRUCT_DAMAGED = 512,
  PF_Err_INVALID_INDEX = 513,
  PF_Err_UNRECOGNIZED_PARAM_TYPE = 514,
  PF_Err_INVALID_CALLBACK = 515,
  PF_Err_BAD_CALLBACK_PARAM = 516,
  // A cancel travels as a nonzero PF_Err like the failures, so code that reports errors has to
  // tell it apart.
  PF_Interrupt_CANCEL = 517
};

/* Commands */
enum {
  PF_Cmd_ABOUT = 0,
  PF_Cmd_GLOBAL_SETUP = 1,
  PF_Cmd_UNUSED_0 = 2,
  PF_Cmd_GLOBAL_SETDOWN = 3,
  PF_Cmd_PARAMS_SETUP = 4,
  // Sequence data is created in SETUP, turned into one block without pointers in FLATTEN so that
  // it can be saved, rebuilt from that block in RESETUP and freed in SETDOWN.
  PF_Cmd_SEQUENCE_SETUP = 5,
  PF_Cmd_SEQUENCE_RESETUP = 6,
  PF_Cmd_SEQUENCE_FLATTEN = 7,
  PF_Cmd_SEQUENCE_SETDOWN = 8,
  PF_Cmd_DO_DIALOG = 9,
  PF_Cmd_FRAME_SETUP = 10,
  PF_Cmd_RENDER = 11,
  PF_Cmd_FRAME_SETDOWN = 12,
  PF_Cmd_USER_CHANGED_PARAM = 13,
  PF_Cmd_UPDATE_PARAMS_UI = 14
};

/* Out flags */
enum {
  // These are single bits, combined with OR into PF_OutData::out_flags. Some of them ask for a
  // command: this one for SEQUENCE_FLATTEN, I_DO_DIALOG for DO_DIALOG and SEND_UPDATE_PARAMS_UI
  // for UPDATE_PARAMS_UI.
  PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING = 0x10,
  PF_OutFlag_I_DO_DIALOG = 0x20,
  PF_OutFlag_DISPLAY_ERROR_MESSAGE = 0x100,
  PF_OutFlag_PIX_INDEPENDENT = 0x400,
  PF_OutFlag_CUSTOM_UI = 0x8000,
  PF_OutFlag_REFRESH_UI = 0x20000,
  PF_OutFlag_DEEP_COLOR_AWARE = 0x2000000,
  PF_OutFlag_SEND_UPDATE_PARAMS_UI = 0x4000000
};
// These belong in out_flags2 only. The two words reuse bit values: 0x8000 is PF_OutFlag_CUSTOM_UI
// in the first word and the sequence data flag for Premiere in this one.
enum {
  PF_OutFlag2_DOESNT_NEED_EMPTY_PIXELS = 0x40,
  PF_OutFlag2_PPRO_DO_NOT_CLONE_SEQUENCE_DATA_FOR_RENDER = 0x8000,
  // With this flag the host may run several renders of the effect at the same time, so state they
  // share needs its own protection.
  PF_OutFlag2_SUPPORTS_THREADED_RENDERING = 0x8000000,
  PF_OutFlag2_MUTABLE_RENDER_SEQUENCE_DATA_SLOWER = 0x10000000
};

/* Parameter types, flags and interface flags */
enum {
  // The type decides which member of PF_ParamDefUnion is valid. The numbers have gaps (3, 6, 8 and
  // 9 are absent), so they do not suit a dense table index.
  PF_Param_LAYER = 0,
  PF_Param_SLIDER = 1,
  PF_Param_FIX_SLIDER = 2,
  PF_Param_CHECKBOX = 4,
  PF_Param_COLOR = 5,
  PF_Param_POPUP = 7,
  PF_Param_FLOAT_SLIDER = 10
};
// Set in PF_ParamDef::flags to have the user's edits of that parameter reported through
// PF_Cmd_USER_CHANGED_PARAM.
enum { PF_ParamFlag_SUPERVISE = 0x40 };
enum { PF_PUI_NO_ECW_UI = 8, PF_PUI_INVISIBLE = 0x200 };
// Set in change_flags after writing a parameter's value, so that the host takes the new value
// over.
enum { PF_ChangeFlag_CHANGED_VALUE = 1 };
enum { PF_WorldFlag_DEEP = 1 };
enum { PF_PlatData_MAIN_WND = 0, PF_PlatData_RES_DLLINSTANCE = 4 };
enum { PF_CustomEFlag_COMP = 1, PF_CustomEFlag_LAYER = 2, PF_CustomEFlag_EFFECT = 4 };
// Both limits leave out the terminating zero: return_msg has 256 characters for 255, and a
// parameter name has 32 for 31.
enum { PF_MAX_EFFECT_MSG_LEN = 255, PF_MAX_EFFECT_PARAM_NAME_LEN = 31 };

// Alpha comes first in memory. A pixel takes 4 bytes here and 8 in PF_Pixel16, where After Effects
// uses 32768 as full scale, not 65535.
typedef struct PF_Pixel { uint8_t alpha, red, green, blue; } PF_Pixel;
typedef struct PF_Pixel16 { uint16_t alpha, red, green, blue; } PF_Pixel16;
typedef struct PF_Rect { int32_t left, top, right, bottom; } PF_Rect;

/* An effect world (also the layer record of parameter 0). */
typedef struct PF_EffectWorld {
  int32_t world_flags;     /* PF_WorldFlag_DEEP: 16-bit pixels */
  void* data;
  // Step from row to row with this value, not with width times pixel size, because rows may be
  // padded: 100 deep pixels fill 800 bytes, but rowbytes can be larger.
  int32_t rowbytes;
  int32_t width;
  int32_t height;
  PF_Rect extent_hint;
} PF_EffectWorld;
typedef PF_EffectWorld PF_LayerDef;

typedef struct PF_SliderDef {
  int32_t value;
  char value_str[32];
  char value_desc[32];
  int32_t valid_min, valid_max, slider_min, slider_max, dephault;
} PF_SliderDef;
// The values are 16.16 fixed point: 1.5 is stored as 98304, which is 1.5 times 65536.
typedef struct PF_FixedSliderDef { int32_t value; int32_t valid_min, valid_max, dephault; } PF_FixedSliderDef;
typedef struct PF_FloatSliderDef {
  double value;
  // The limits are float while the value is double: a limit of 0.1f is slightly above the double
  // 0.1, so exact comparisons between them can miss. The valid range bounds the value, the slider
  // range only the span of the control.
  float valid_min, valid_max, slider_min, slider_max, dephault;
  int16_t precision;
  int16_t display_flags;
  float curve_tolerance;
  char value_desc[32];
} PF_FloatSliderDef;
typedef struct PF_CheckBoxDef { int32_t value; int32_t dephault; const char* nameptr; } PF_CheckBoxDef;
typedef struct PF_ColorDef { PF_Pixel value; PF_Pixel dephault; } PF_ColorDef;
// Choices count from 1 in value and dephault. All names share one string separated by '|', so
// "A|B|C" goes with num_choices 3.
typedef struct PF_PopupDef { int32_t value; int16_t num_choices; int16_t dephault; const char* namesptr; } PF_PopupDef;

// The union does not record which member is active; read param_type in the enclosing PF_ParamDef
// first.
typedef union PF_ParamDefUnion {
  PF_LayerDef ld;
  PF_SliderDef sd;
  PF_FixedSliderDef fd;
  PF_FloatSliderDef fs_d;
  PF_CheckBoxDef bd;
  PF_ColorDef cd;
  PF_PopupDef pd;
} PF_ParamDefUnion;

typedef struct PF_ParamDef {
  int32_t param_type;
  char name[32];
  int32_t ui_flags;
  int32_t flags;
  int32_t change_flags;
  // After Effects matches saved parameters by this id, so changing it detaches values stored in
  // existing projects.
  int32_t id;
  PF_ParamDefUnion u;
} PF_ParamDef;
typedef PF_ParamDef* PF_ParamList;

typedef struct PF_CustomUIInfo { int32_t events; int32_t comp_ui_width, comp_ui_height, layer_ui_width, layer_ui_height; } PF_CustomUIInfo;

// The host calls this once per pixel, possibly from several threads, and passes refcon through
// unchanged; data behind refcon that is written needs synchronization.
typedef PF_Err (*PF_IteratePixel8Func)(void* refcon, int32_t x, int32_t y, PF_Pixel* in, PF_Pixel* out);
typedef PF_Err (*PF_IteratePixel16Func)(void* refcon, int32_t x, int32_t y, PF_Pixel16* in, PF_Pixel16* out);

// Declared early because PF_UtilCallbacks takes pointers to this record, which in turn holds a
// pointer to PF_UtilCallbacks.
struct PF_InData;

typedef struct PF_InteractCallbacks {
  // Times are counted in units of 1/time_scale seconds: what_time 50 at time_scale 25 is second 2.
  // Each successful checkout needs a checkin_param with the same record.
  PF_Err (*checkout_param)(PF_ProgPtr effect_ref, int32_t index, int32_t what_time, int32_t time_step,
                           uint32_t time_scale, PF_ParamDef* param);
  PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
  PF_Err (*add_param)(PF_ProgPtr effect_ref, int32_t index, PF_ParamDef* def);
  PF_Err (*register_ui)(PF_ProgPtr effect_ref, PF_CustomUIInfo* info);
} PF_InteractCallbacks;

typedef struct PF_ANSICallbacks {
  char* (*strcpy)(char* dst, const char* src);
} PF_ANSICallbacks;

typedef struct PF_UtilCallbacks {
  PF_Err (*iterate)(struct PF_InData* in_data, int32_t progress_base, int32_t progress_final, PF_EffectWorld* src,
                    const PF_Rect* area, void* refcon, PF_IteratePixel8Func pix_fn, PF_EffectWorld* dst);
  PF_Err (*iterate16)(struct PF_InData* in_data, int32_t progress_base, int32_t progress_final, PF_EffectWorld* src,
                      const PF_Rect* area, void* refcon, PF_IteratePixel16Func pix_fn, PF_EffectWorld* dst);
  // The host allocates the pixels and fills in the record; they go back through dispose_world, not
  // through free.
  PF_Err (*new_world)(PF_ProgPtr effect_ref, int32_t width, int32_t height, int32_t flags, PF_EffectWorld* world);
  PF_Err (*dispose_world)(PF_ProgPtr effect_ref, PF_EffectWorld* world);
  // What data must point to depends on which, for example a window handle or a module handle; the
  // compiler cannot check it.
  PF_Err (*get_platform_data)(PF_ProgPtr effect_ref, int32_t which, void* data);
  PF_ANSICallbacks ansi;
} PF_UtilCallbacks;

/* The suite broker. */
typedef struct SPBasicSuite {
  // The version selects the struct to cast to: kPFHandleSuite with version 2 is read as
  // PF_HandleSuite2. Balance each successful acquire with a ReleaseSuite of the same name and
  // version.
  SPErr (*AcquireSuite)(const char* name, int32_t version, const void** suite);
  SPErr (*ReleaseSuite)(const char* name, int32_t version);
} SPBasicSuite;

typedef struct PF_InData {
  // This table is embedded while utils is a pointer, so calls read in_data->inter.add_param but
  // in_data->utils->iterate.
  PF_InteractCallbacks inter;
  PF_UtilCallbacks* utils;
  PF_ProgPtr effect_ref;
  int32_t version_major, version_minor;
  uint32_t appl_id;          /* four-character code of the host application */
  int32_t num_params;
  int32_t what_cpu;
  int32_t current_time, time_step, total_time, local_time_step;
  uint32_t time_scale;
  PF_Handle global_data;
  PF_Handle sequence_data;
  SPBasicSuite* pica_basicP;
} PF_InData;

typedef struct PF_OutData {
  uint32_t my_version;
  char name[32];
  // The effect stores the handles it creates here and in sequence_data; the host hands them back
  // in PF_InData with later commands.
  PF_Handle global_data;
  int32_t num_params;
  PF_Handle sequence_data;
  int32_t flat_sdata_size;
  PF_Handle frame_data;
  int32_t width, height;
  int32_t out_flags;
  int32_t out_flags2;
  char return_msg[PF_MAX_EFFECT_MSG_LEN + 1];
} PF_OutData;

/* The entry point every command arrives at. */
typedef PF_Err (*PF_EntryPointFunc)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                    PF_LayerDef* output, void* extra);

/* Extra record of PF_Cmd_USER_CHANGED_PARAM. */
typedef struct PF_UserChangedParamExtra { int32_t param_index; } PF_UserChangedParamExtra;

/* ---- Suites, by name and version ---- */

#define kPFHandleSuite "PF Handle Suite"
#define kPFHandleSuiteVersion2 2
typedef struct PF_HandleSuite2 {
  PF_Handle (*host_new_handle)(uint64_t size);
  // The returned address is good for use until the matching unlock; fetch it again after that.
  void* (*host_lock_handle)(PF_Handle h);
  void (*host_unlock_handle)(PF_Handle h);
  void (*host_dispose_handle)(PF_Handle h);
  uint64_t (*host_get_handle_size)(PF_Handle h);
  // Takes the handle by address because resizing may replace it; data pointers obtained before the
  // call are stale afterwards.
  PF_Err (*host_resize_handle)(uint64_t new_size, PF_Handle* h);
} PF_HandleSuite2;

#define kPFANSISuite "PF ANSI Suite"
#define kPFANSISuiteVersion1 1
typedef struct PF_ANSISuite1 {
  // There is no length argument, so the buffer must already have room for the longest result and
  // its terminating zero.
  int32_t (*sprintf)(char* buffer, const char* format, ...);
} PF_ANSISuite1;

#define kPFEffectUISuite "PF Effect UI Suite"
#define kPFEffectUISuiteVersion1 1
typedef struct PF_EffectUISuite1 {
  PF_Err (*PF_SetOptionsButtonName)(PF_ProgPtr effect_ref, const char* name);
} PF_EffectUISuite1;

#define kPFParamUtilsSuite "PF Param Utils Suite"
#define kPFParamUtilsSuiteVersion3 3
typedef struct PF_ParamUtilsSuite3 {
  PF_Err (*PF_UpdateParamUI)(PF_ProgPtr effect_ref, int32_t param_index, const PF_ParamDef* def);
} PF_ParamUtilsSuite3;

// Each handle points to its own incomplete struct, so the compiler rejects passing, say, a stream
// where an effect is expected.
typedef struct AEGP_World* AEGP_WorldH;
typedef struct AEGP_Effect* AEGP_EffectRefH;
typedef struct AEGP_Stream* AEGP_StreamRefH;
typedef struct AEGP_Item* AEGP_ItemH;
typedef struct AEGP_ItemView* AEGP_ItemViewP;
typedef struct AEGP_LayerRenderOptions* AEGP_LayerRenderOptionsH;
typedef struct AEGP_FrameReceipt* AEGP_FrameReceiptH;
typedef int32_t AEGP_PluginID;

// These are identifiers, not bit depths: a 16-bit world is type 2.
enum { AEGP_WorldType_8 = 1, AEGP_WorldType_16 = 2, AEGP_WorldType_32 = 3 };
enum { AEGP_DynStreamFlag_HIDDEN = 2 };

#define kPFColorSettingsSuite "PF Color Settings Suite"
#define kPFColorSettingsSuiteVersion3 3
typedef struct PF_ColorSettingsSuite3 {
  PF_Err (*PF_GetDoesViewHaveColorSpaceXform)(PF_ProgPtr effect_ref, AEGP_ItemViewP view, int32_t* has_xform);
  PF_Err (*PF_TransformWorldFromWorkingToView)(PF_ProgPtr effect_ref, AEGP_ItemViewP view, AEGP_WorldH src,
                                               AEGP_WorldH dst);
} PF_ColorSettingsSuite3;

#define kAEGPWorldSuite "AEGP World Suite"
#define kAEGPWorldSuiteVersion3 3
typedef struct AEGP_WorldSuite3 {
  PF_Err (*AEGP_New)(AEGP_PluginID plugin, int32_t type, int32_t width, int32_t height, AEGP_WorldH* world);
  PF_Err (*AEGP_Dispose)(AEGP_WorldH world);
  PF_Err (*AEGP_GetType)(AEGP_WorldH world, int32_t* type);
  PF_Err (*AEGP_GetSize)(AEGP_WorldH world, int32_t* width, int32_t* height);
  PF_Err (*AEGP_GetRowBytes)(AEGP_WorldH world, uint64_t* row_bytes);
  // Use the accessor that fits AEGP_GetType; the three differ in pixel size: 4, 8 and 16 bytes.
  PF_Err (*AEGP_GetBaseAddr8)(AEGP_WorldH world, PF_Pixel** base);
  PF_Err (*AEGP_GetBaseAddr16)(AEGP_WorldH world, PF_Pixel16** base);
  PF_Err (*AEGP_GetBaseAddr32)(AEGP_WorldH world, float** base);
  // The filled record refers to the world's own pixels, so it must not be used after the world is
  // disposed.
  PF_Err (*AEGP_FillOutPFEffectWorld)(AEGP_WorldH world, PF_EffectWorld* out);
} AEGP_WorldSuite3;

#define kAEGPPFInterfaceSuite "AEGP PF Interface Suite"
#define kAEGPPFInterfaceSuiteVersion1 1
typedef struct AEGP_PFInterfaceSuite1 {
  // The caller owns the new reference and gives it back with AEGP_DisposeEffect.
  PF_Err (*AEGP_GetNewEffectForEffect)(AEGP_PluginID plugin, PF_ProgPtr effect_ref, AEGP_EffectRefH* effect);
} AEGP_PFInterfaceSuite1;

#define kAEGPEffectSuite "AEGP Effect Suite"
typedef struct AEGP_EffectSuite {
  PF_Err (*AEGP_DisposeEffect)(AEGP_EffectRefH effect);
} AEGP_EffectSuite;

typedef struct AEGP_ColorVal { double alpha, red, green, blue; } AEGP_ColorVal;
typedef struct AEGP_StreamValue2 {
  AEGP_StreamRefH streamH;
  // The stream's type decides which member counts: one_d for a single number, color for four
  // channels.
  union { double one_d; AEGP_ColorVal color; } val;
} AEGP_StreamValue2;

#define kAEGPStreamSuite "AEGP Stream Suite"
typedef struct AEGP_StreamSuite {
  // Each stream obtained here is owned by the caller until AEGP_DisposeStream.
  PF_Err (*AEGP_GetNewEffectStreamByIndex)(AEGP_PluginID plugin, AEGP_EffectRefH effect, int32_t index,
                                           AEGP_StreamRefH* stream);
  PF_Err (*AEGP_SetStreamValue)(AEGP_PluginID plugin, AEGP_StreamRefH stream, AEGP_StreamValue2* value);
  PF_Err (*AEGP_DisposeStream)(AEGP_StreamRefH stream);
} AEGP_StreamSuite;

#define kAEGPDynamicStreamSuite "AEGP Dynamic Stream Suite"
#define kAEGPDynamicStreamSuiteVersion5 5
typedef struct AEGP_DynamicStreamSuite5 {
  PF_Err (*AEGP_SetDynamicStreamFlag)(AEGP_StreamRefH stream, int32_t flag, int32_t undoable, int32_t set);
} AEGP_DynamicStreamSuite5;

#define kAEGPItemSuite "AEGP Item Suite"
#define kAEGPItemSuiteVersion13 13
typedef struct AEGP_ItemSuite13 {
  PF_Err (*AEGP_GetActiveItem)(AEGP_ItemH* item);
  PF_Err (*AEGP_GetItemMRUView)(AEGP_ItemH item, AEGP_ItemViewP* view);
} AEGP_ItemSuite13;

#define kAEGPLayerRenderOptionsSuite "AEGP Layer Render Options Suite"
#define kAEGPLayerRenderOptionsSuiteVersion2 2
typedef struct AEGP_LayerRenderOptionsSuite2 {
  // First step of fetching the effect's input: the options go to AEGP_RenderAndCheckoutLayerFrame,
  // and its receipt yields the world. Options and receipt are released separately.
  PF_Err (*AEGP_NewFromUpstreamOfEffect)(AEGP_PluginID plugin, AEGP_EffectRefH effect,
                                         AEGP_LayerRenderOptionsH* options);
  PF_Err (*AEGP_Dispose)(AEGP_LayerRenderOptionsH options);
} AEGP_LayerRenderOptionsSuite2;

#define kAEGPRenderSuite "AEGP Render Suite"
typedef struct AEGP_RenderSuite {
  PF_Err (*AEGP_RenderAndCheckoutLayerFrame)(AEGP_LayerRenderOptionsH options, void* cancel, void* cancel_refcon,
                                             AEGP_FrameReceiptH* receipt);
  PF_Err (*AEGP_CheckinFrame)(AEGP_FrameReceiptH receipt);
  // The world belongs to the receipt: finish reading before AEGP_CheckinFrame and do not pass it
  // to the world suite's AEGP_Dispose.
  PF_Err (*AEGP_GetReceiptWorld)(AEGP_FrameReceiptH receipt, AEGP_WorldH* world);
} AEGP_RenderSuite;

/* Four-character codes of the host applications. */
#define PF_APPL_ID_AFTER_EFFECTS 0x46585443u /* FXTC */
// The first character sits in the highest byte: 0x50, 0x72, 0x4D, 0x72 spell "PrMr". Compare the
// whole number with PF_InData::appl_id.
#define PF_APPL_ID_PREMIERE 0x50724D72u      /* PrMr */

#ifdef __cplusplus
}
#endif
