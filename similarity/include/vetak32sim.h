/*
 * vetak32sim: the similarity engine of veTAK as a flat C interface.
 *
 * One header for the library and every host. Plain C (C11 or C++), fixed-width
 * types, packed little-endian records whose layout never changes: every size and
 * offset is checked at compile time below. Codes carry explicit values and are
 * never renumbered.
 *
 * Text is UTF-16 (char16_t in C++, uint_least16_t in C): zero-terminated strings,
 * and in the records fixed arrays whose terminator lies inside the field. The
 * library never reads a field past its capacity, even without a terminator.
 *
 * Calling order: init, then any set-up call, single comparisons, or the batch
 * (init_snm once, then feed with add_address / add_address_array and compare with
 * calculate_similarity_array, repeatedly), and deinit at the end. The library
 * keeps one engine per process; the host calls it from one thread at a time.
 * No export throws; failures are reported by the codes below.
 */
#ifndef VETAK32SIM_H
#define VETAK32SIM_H

#include <stddef.h>
#include <stdint.h>

#if defined(VETAK32SIM_BUILDING) && defined(__GNUC__)
#define VETAK32SIM_API __attribute__((visibility("default")))
#else
#define VETAK32SIM_API
#endif

#ifdef __cplusplus
#define VETAK32SIM_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#define VETAK32SIM_NOEXCEPT noexcept
extern "C" {
typedef char16_t TSimChar;
#else
#define VETAK32SIM_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#define VETAK32SIM_NOEXCEPT
typedef uint_least16_t TSimChar;
#endif

/* Record sizes: the value every record's dwSize must hold. */
enum {
    SIM_ADDRESS_SIZE = 2138,
    SIM_THRESHOLDS_SIZE = 40,
    SIM_ATTR_WEIGHTS_SIZE = 40,
    /* two pointers: 72 on a 64-bit host, 64 on a 32-bit one */
    SIM_RESULT_SIZE = 20 + 2 * (int)sizeof(void *) + 9 * 4
};

/* Text capacities in code units, terminator included. */
enum { SIM_COMPANY_CAPACITY = 255, SIM_FIELD_CAPACITY = 100 };

/* Attribute numbering: the order of the fields in every record, the `type` of
 * normalize_string, the threshold, weight and result fields. */
enum {
    SIM_ATTR_COMPANY = 0,
    SIM_ATTR_TITLE = 1,
    SIM_ATTR_FIRST_NAME = 2,
    SIM_ATTR_LAST_NAME = 3,
    SIM_ATTR_STREET = 4,
    SIM_ATTR_STREET_NR = 5,
    SIM_ATTR_ZIP_CODE = 6,
    SIM_ATTR_CITY = 7,
    SIM_ATTR_COUNTRY = 8,
    SIM_ATTR_COUNT = 9
};

/* Function ids of the string measures (set_similarity_function). Any other id
 * makes the measure of a slot yield -1. */
enum {
    SIM_FUNC_JACCARD = 0,
    SIM_FUNC_LEVENSHTEIN = 1,
    SIM_FUNC_JARO = 2,
    SIM_FUNC_JAROWINKLER = 3,
    SIM_FUNC_JACCARD_LEVENSHTEIN = 4,
    SIM_FUNC_JACCARD_JAROWINKLER = 5,
    SIM_FUNC_MONGE_ELKAN = 6
};

/* TSimResult.Status */
enum {
    SIM_STATUS_MATCH = 0,         /* at least one threshold set held, similarity > 0.009 */
    SIM_STATUS_REJECTED = 1,      /* every set violated, or similarity <= 0.009 */
    SIM_STATUS_NO_THRESHOLDS = 2, /* compared without threshold sets */
    SIM_STATUS_NOT_COMPARED = 8,  /* a Prio of 0, or both Prio 1; similarities 0 */
    SIM_STATUS_BAD_SIZE = -2138   /* an address's dwSize was not 2138 */
};

/* Results of the set-up and feeding functions. */
enum {
    SIM_OK = 0,
    SIM_PLACEHOLDER_ADDED = 1,    /* add_address(NULL) */
    SIM_BAD_RECORD_SIZE = 9,      /* thresholds, weights or an array element */
    SIM_BAD_ADDRESS_SIZE = -2138, /* add_address with a wrong dwSize */
    SIM_INVALID_ARGUMENT = -1,    /* init_snm, add_address_array: a size or count out of range */
    SIM_ENGINE_UNAVAILABLE = -2   /* batch call without a running engine (no init, no init_snm,
                                     or init_snm could not start its threads) */
};

/* Records have no gaps. The packing keeps every field at its natural alignment
 * where the layout allows it (text fields at even offsets), so hosts may take
 * the address of a text field. */
#pragma pack(push, 2)

/* One address. Reserverd belongs to the host: the library never touches it. */
typedef struct TSimAddress {
    uint32_t dwSize; /* SIM_ADDRESS_SIZE */
    uint32_t ID;     /* the host's record number, copied into results */
    int32_t Prio;    /* 0: never compared; two records of 1 are not compared */
    TSimChar company[SIM_COMPANY_CAPACITY];
    TSimChar title[SIM_FIELD_CAPACITY];
    TSimChar first_name[SIM_FIELD_CAPACITY];
    TSimChar last_name[SIM_FIELD_CAPACITY];
    TSimChar street[SIM_FIELD_CAPACITY];
    TSimChar street_nr[SIM_FIELD_CAPACITY];
    TSimChar zip_code[SIM_FIELD_CAPACITY];
    TSimChar city[SIM_FIELD_CAPACITY];
    TSimChar country[SIM_FIELD_CAPACITY];
    uint8_t Reserverd[16];
} TSimAddress;

#pragma pack(pop)
#pragma pack(push, 4)

/* One threshold set: an attribute similarity below its threshold (0 to 1)
 * violates the set. */
typedef struct TSimThresholds {
    uint32_t dwSize; /* SIM_THRESHOLDS_SIZE */
    float th_company;
    float th_title;
    float th_first_name;
    float th_last_name;
    float th_street;
    float th_street_nr;
    float th_zip_code;
    float th_city;
    float th_country;
} TSimThresholds;

/* Weights of the overall similarity; defaults 5, 1, 5, 5, 5, 1, 2, 3, 3. */
typedef struct TSimAttrWeights {
    uint32_t dwSize; /* SIM_ATTR_WEIGHTS_SIZE */
    int32_t w_company;
    int32_t w_title;
    int32_t w_first_name;
    int32_t w_last_name;
    int32_t w_street;
    int32_t w_street_nr;
    int32_t w_zip_code;
    int32_t w_city;
    int32_t w_country;
} TSimAttrWeights;

/* The comparison of one pair. Address1/Address2 are the host's records (or the
 * library's empty placeholder); similarities are 0 to 1, 0 when not compared.
 * The pointers sit at offset 4, below their natural alignment: copy them by
 * value, never bind a reference to them or take their address. */
typedef struct TSimResult {
    uint32_t dwSize; /* SIM_RESULT_SIZE */
    const TSimAddress *Address1;
    const TSimAddress *Address2;
    uint32_t ID1;
    uint32_t ID2;
    int32_t Status; /* SIM_STATUS_... */
    float similarity;
    float sim_company;
    float sim_title;
    float sim_first_name;
    float sim_last_name;
    float sim_street;
    float sim_street_nr;
    float sim_zip_code;
    float sim_city;
    float sim_country;
} TSimResult;

#pragma pack(pop)

#define VETAK32SIM_AT(type, field, offset)                                                                   \
    VETAK32SIM_STATIC_ASSERT(offsetof(type, field) == (offset), #type "." #field " moved")

VETAK32SIM_STATIC_ASSERT(sizeof(TSimChar) == 2, "UTF-16 code units are 2 bytes");
VETAK32SIM_STATIC_ASSERT(sizeof(float) == 4, "float is IEEE single precision");

VETAK32SIM_STATIC_ASSERT(sizeof(TSimAddress) == 2138, "TSimAddress is 2138 bytes");
VETAK32SIM_AT(TSimAddress, dwSize, 0);
VETAK32SIM_AT(TSimAddress, ID, 4);
VETAK32SIM_AT(TSimAddress, Prio, 8);
VETAK32SIM_AT(TSimAddress, company, 12);
VETAK32SIM_AT(TSimAddress, title, 522);
VETAK32SIM_AT(TSimAddress, first_name, 722);
VETAK32SIM_AT(TSimAddress, last_name, 922);
VETAK32SIM_AT(TSimAddress, street, 1122);
VETAK32SIM_AT(TSimAddress, street_nr, 1322);
VETAK32SIM_AT(TSimAddress, zip_code, 1522);
VETAK32SIM_AT(TSimAddress, city, 1722);
VETAK32SIM_AT(TSimAddress, country, 1922);
VETAK32SIM_AT(TSimAddress, Reserverd, 2122);

VETAK32SIM_STATIC_ASSERT(sizeof(TSimThresholds) == 40, "TSimThresholds is 40 bytes");
VETAK32SIM_AT(TSimThresholds, dwSize, 0);
VETAK32SIM_AT(TSimThresholds, th_company, 4);
VETAK32SIM_AT(TSimThresholds, th_title, 8);
VETAK32SIM_AT(TSimThresholds, th_first_name, 12);
VETAK32SIM_AT(TSimThresholds, th_last_name, 16);
VETAK32SIM_AT(TSimThresholds, th_street, 20);
VETAK32SIM_AT(TSimThresholds, th_street_nr, 24);
VETAK32SIM_AT(TSimThresholds, th_zip_code, 28);
VETAK32SIM_AT(TSimThresholds, th_city, 32);
VETAK32SIM_AT(TSimThresholds, th_country, 36);

VETAK32SIM_STATIC_ASSERT(sizeof(TSimAttrWeights) == 40, "TSimAttrWeights is 40 bytes");
VETAK32SIM_AT(TSimAttrWeights, dwSize, 0);
VETAK32SIM_AT(TSimAttrWeights, w_company, 4);
VETAK32SIM_AT(TSimAttrWeights, w_title, 8);
VETAK32SIM_AT(TSimAttrWeights, w_first_name, 12);
VETAK32SIM_AT(TSimAttrWeights, w_last_name, 16);
VETAK32SIM_AT(TSimAttrWeights, w_street, 20);
VETAK32SIM_AT(TSimAttrWeights, w_street_nr, 24);
VETAK32SIM_AT(TSimAttrWeights, w_zip_code, 28);
VETAK32SIM_AT(TSimAttrWeights, w_city, 32);
VETAK32SIM_AT(TSimAttrWeights, w_country, 36);

/* After the two pointers every offset moves with the pointer size. */
#define VETAK32SIM_P2 (2 * (int)sizeof(void *))
VETAK32SIM_STATIC_ASSERT(sizeof(TSimResult) == SIM_RESULT_SIZE, "TSimResult size");
VETAK32SIM_AT(TSimResult, dwSize, 0);
VETAK32SIM_AT(TSimResult, Address1, 4);
VETAK32SIM_AT(TSimResult, Address2, 4 + VETAK32SIM_P2 / 2);
VETAK32SIM_AT(TSimResult, ID1, 4 + VETAK32SIM_P2);
VETAK32SIM_AT(TSimResult, ID2, 8 + VETAK32SIM_P2);
VETAK32SIM_AT(TSimResult, Status, 12 + VETAK32SIM_P2);
VETAK32SIM_AT(TSimResult, similarity, 16 + VETAK32SIM_P2);
VETAK32SIM_AT(TSimResult, sim_company, 20 + VETAK32SIM_P2);
VETAK32SIM_AT(TSimResult, sim_title, 24 + VETAK32SIM_P2);
VETAK32SIM_AT(TSimResult, sim_first_name, 28 + VETAK32SIM_P2);
VETAK32SIM_AT(TSimResult, sim_last_name, 32 + VETAK32SIM_P2);
VETAK32SIM_AT(TSimResult, sim_street, 36 + VETAK32SIM_P2);
VETAK32SIM_AT(TSimResult, sim_street_nr, 40 + VETAK32SIM_P2);
VETAK32SIM_AT(TSimResult, sim_zip_code, 44 + VETAK32SIM_P2);
VETAK32SIM_AT(TSimResult, sim_city, 48 + VETAK32SIM_P2);
VETAK32SIM_AT(TSimResult, sim_country, 52 + VETAK32SIM_P2);
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
VETAK32SIM_STATIC_ASSERT(sizeof(TSimResult) == 72, "TSimResult is 72 bytes on a 64-bit host");
#endif

/* Called once per batch by calculate_similarity_array with the owner pointer it
 * was given, on the calling thread, before any comparison of the batch starts.
 * No lock is held: a call into the library from it cannot deadlock (a feed from
 * it counts for the batch that follows; after deinit the batch returns NULL). */
typedef void (*TSimCheck_Callback)(void *owner);

#ifndef VETAK32SIM_NO_PROTOTYPES

/* ---- Set-up ------------------------------------------------------------- */

/* Starts a session: stores fastCompare (non-zero: on), forgets earlier threshold
 * sets and weights, then runs set_threshold(sets, count) and set_weights(weights).
 * 9 when either returned 9 (the library is then not usable); else builds the
 * keyword lists and returns 0. sets: count records (or NULL), weights: NULL for
 * the defaults; both are copied during the call. */
VETAK32SIM_API int init(const TSimThresholds *sets, int count, const TSimAttrWeights *weights,
                        int fastCompare) VETAK32SIM_NOEXCEPT;

/* Ends the session: stops and joins the worker pools if init_snm started them and
 * frees everything the library allocated. Every result pointer handed out before
 * becomes invalid. Harmless without init and when called twice. */
VETAK32SIM_API void deinit(void) VETAK32SIM_NOEXCEPT;

/* Replaces the threshold sets by a copy of count records. NULL or count 0 discards
 * them. 9 (nothing changed) when a set's dwSize is not 40 or count is negative. */
VETAK32SIM_API int set_threshold(const TSimThresholds *sets, int count) VETAK32SIM_NOEXCEPT;

/* Replaces the weights by a copy; NULL restores the defaults. 9 (nothing changed)
 * when dwSize is not 40. */
VETAK32SIM_API int set_weights(const TSimAttrWeights *weights) VETAK32SIM_NOEXCEPT;

/* Fast comparison: a pair stops being compared once every threshold set is
 * violated. Set-up calls are made outside a running batch. */
VETAK32SIM_API void enable_fast_comparison(void) VETAK32SIM_NOEXCEPT;
VETAK32SIM_API void disable_fast_comparison(void) VETAK32SIM_NOEXCEPT;

/* ---- Batch engine --------------------------------------------------------- */

/* Sets up the ring of windowCount + windowSize - 1 prepared addresses and the
 * result array of windowCount x (windowSize - 1) entries, and starts `threads`
 * comparison and `preProThreads` preparation workers (0 or less: 1; at most
 * 256 each); windowCount 0 or less is taken as 1. An engine already running is
 * stopped first. Returns 0; SIM_INVALID_ARGUMENT for a windowSize below 1 or a
 * ring above 16384 slots or 4194304 results; SIM_ENGINE_UNAVAILABLE before init
 * or when memory or a thread could not be had (nothing is left running then). */
VETAK32SIM_API int init_snm(int windowCount, int windowSize, int threads,
                            int preProThreads) VETAK32SIM_NOEXCEPT;

/* Prepares one address into the next ring slot; NULL adds the placeholder (1).
 * -2138 when dwSize is wrong: the slot is still consumed and receives the
 * placeholder. The record is read during the call, but its pointer is reported
 * in later results, so the host keeps it alive at the same place until it has
 * read them. SIM_ENGINE_UNAVAILABLE without a running engine. */
VETAK32SIM_API int add_address(const TSimAddress *address) VETAK32SIM_NOEXCEPT;

/* As n calls of add_address in array order, prepared by the preparation pool; an
 * element with dwSize 0 stands for NULL. 9 when an element had another wrong
 * dwSize (its slot receives the placeholder), else 0. Of more elements than the
 * ring holds only the last ring-full is prepared (the others would be
 * overwritten at once). SIM_INVALID_ARGUMENT (nothing changes) for a negative
 * n or a NULL array with n > 0; SIM_ENGINE_UNAVAILABLE without an engine. */
VETAK32SIM_API int add_address_array(const TSimAddress *addresses, int n) VETAK32SIM_NOEXCEPT;

/* Compares the current windows with the comparison pool: entry r x (windowSize
 * - 1) + j compares the r-th oldest address of the ring with the (j + 1)-th
 * after it. callback(owner) runs once first, on this thread (NULL: not called).
 * Returns the result array (not NULL even when empty), owned by the library,
 * overwritten by the next batch and freed by deinit; NULL without a running
 * engine (the callback is then not called). Not to overlap with feeding. */
VETAK32SIM_API TSimResult *calculate_similarity_array(TSimCheck_Callback callback,
                                                      void *owner) VETAK32SIM_NOEXCEPT;

/* ---- Single comparison -------------------------------------------------- */

/* Compares two addresses. The result is owned by the library and valid until the
 * next calculate_similarity or deinit. Status -2138 when a dwSize is wrong (or an
 * address is NULL); Status 8 with nothing compared outside a session (before
 * init, after a failed init or after deinit). */
VETAK32SIM_API TSimResult *calculate_similarity(const TSimAddress *a,
                                                const TSimAddress *b) VETAK32SIM_NOEXCEPT;

/* Similarity 0 to 1 of two normalised first names or last names. */
VETAK32SIM_API float get_name_similarity(const TSimChar *a, const TSimChar *b) VETAK32SIM_NOEXCEPT;

/* ---- Normalisation ------------------------------------------------------ */

/* Writes the normal form of src for attribute `type` (SIM_ATTR_...) into dest:
 * lower case, transliterated, separators as single spaces, house numbers as
 * digits, the street word as "str". dest holds 2 x length(src) + 1 code units;
 * src and dest do not overlap. The result has no defined meaning. */
VETAK32SIM_API int normalize_string(TSimChar *dest, const TSimChar *src, int type) VETAK32SIM_NOEXCEPT;

/* Writes src with accented letters transliterated (Ä -> ae, ß -> ss, ...) into
 * dest (same buffer rule) and returns the number of code units of src. */
VETAK32SIM_API int replace_unicode(TSimChar *dest, const TSimChar *src) VETAK32SIM_NOEXCEPT;

/* ---- String measures ---------------------------------------------------- */
/* Two zero-terminated strings (NULL counts as empty), compared code unit by code
 * unit; result 0 to 1, 0 when either is empty. No state, any thread. */

VETAK32SIM_API float jaccard(const TSimChar *a, const TSimChar *b) VETAK32SIM_NOEXCEPT;
VETAK32SIM_API float jaro(const TSimChar *a, const TSimChar *b) VETAK32SIM_NOEXCEPT;
VETAK32SIM_API float jarowinkler(const TSimChar *a, const TSimChar *b) VETAK32SIM_NOEXCEPT;
VETAK32SIM_API float levenshtein_similarity(const TSimChar *a, const TSimChar *b) VETAK32SIM_NOEXCEPT;
VETAK32SIM_API float monge_elkan(const TSimChar *a, const TSimChar *b) VETAK32SIM_NOEXCEPT;
VETAK32SIM_API float simJaccardLevenshtein(const TSimChar *a, const TSimChar *b) VETAK32SIM_NOEXCEPT;
VETAK32SIM_API float simJaccardJaroWinkler(const TSimChar *a, const TSimChar *b) VETAK32SIM_NOEXCEPT;

/* Edit distance with adjacent transpositions; -1 when either string is empty. */
VETAK32SIM_API int levenshtein_distance(const TSimChar *a, const TSimChar *b) VETAK32SIM_NOEXCEPT;

/* The smallest of four integers. */
VETAK32SIM_API int minimum(int a, int b, int c, int d) VETAK32SIM_NOEXCEPT;

/* Writes id into all nine attribute slots of the library and returns it. Call
 * outside a running batch. */
VETAK32SIM_API int set_similarity_function(int id) VETAK32SIM_NOEXCEPT;

/* Writes id into the host's 32-bit slot; NULL does nothing. */
VETAK32SIM_API void set_attribute_sim_func(int32_t *slot, int id) VETAK32SIM_NOEXCEPT;

#endif /* VETAK32SIM_NO_PROTOTYPES */

#ifdef __cplusplus
}
#endif

#endif /* VETAK32SIM_H */
