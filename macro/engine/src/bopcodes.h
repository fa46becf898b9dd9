// Instructions of the BASIC virtual machine.
//
// Register machine: every instruction is 12 bytes,
//
//   +--------+--------+----------------+----------------+
//   | op  16 | a   16 | b           32 | c           32 |
//   +--------+--------+----------------+----------------+
//
// R[x] is register x of the running procedure's frame, K[x] its constant
// x, G[x] global variable x.  Typed instructions (_I Integer, _L Long,
// _D Double, _S String) trust the code generator: their operands already
// carry that type, so they neither test nor convert.  The generic ones (G*)
// look at the tags at run time, as Variants need.  An index list "R[c..]" is
// c & 0xFFFFFF the first register, c >> 24 the number of indices.
#pragma once

#include <cstdint>

namespace vtbeng {

// clang-format off
#define BASIC_OPCODES(X) \
    X(MOVE,      "R[a] = R[b]") \
    X(COPY,      "R[a] = a deep copy of R[b] (arrays, records); c = 1: into the record or array R[a] holds; c = 2: R[b] is a temporary, taken when nothing else holds its object") \
    X(LOADK,     "R[a] = K[b]") \
    X(LOADI,     "R[a] = b, tagged with type c") \
    X(LOADEMPTY, "R[a] = Empty") \
    X(CVT,       "R[a] = R[b] converted to type c & 0xFF (String * (c >> 8) when set)") \
    X(GETG,      "R[a] = G[b]") \
    X(SETG,      "G[b] = R[a]") \
    X(GETREF,    "R[a] = what R[b] refers to (R[b] itself when it holds a value)") \
    X(SETREF,    "store R[a] where R[b] refers to, converted to the storage type") \
    X(REFLOCAL,  "R[a] = reference to R[b], storage type c (R[b] itself when it is a reference)") \
    X(REFGLOBAL, "R[a] = reference to G[b], storage type c") \
    X(REFELEM,   "R[a] = reference to the element R[c..] of the array R[b]") \
    X(REFFIELD,  "R[a] = reference to field c of the record R[b]") \
    X(ARRGET,    "R[a] = element R[c..] of the array R[b]") \
    X(ARRSET,    "element R[c..] of the array R[b] = R[a]") \
    X(FIELDGET,  "R[a] = field c of the record R[b]") \
    X(FIELDSET,  "field c of the record R[b] = R[a]") \
    X(NEWARR,    "R[a] = new array of array shape b, bounds in R[c..] (lo, hi pairs)") \
    X(REDIM,     "re-dimension the array R[a] to bounds R[c..]; b: 1 Preserve") \
    X(NEWREC,    "R[a] = new record of type b") \
    X(ERASE,     "clear the array R[a]") \
    X(ADD_I, "R[a] = R[b] + R[c], Integer, overflow checked") \
    X(SUB_I, "R[a] = R[b] - R[c], Integer") \
    X(MUL_I, "R[a] = R[b] * R[c], Integer") \
    X(ADD_L, "R[a] = R[b] + R[c], Long, overflow checked") \
    X(ADDI_L, "R[a] = R[b] + c, Long, c a constant") \
    X(ADDI_I, "R[a] = R[b] + c, Integer, c a constant") \
    X(SUB_L, "R[a] = R[b] - R[c], Long") \
    X(MUL_L, "R[a] = R[b] * R[c], Long") \
    X(IDIV_L, "R[a] = R[b] \\ R[c], Long") \
    X(MOD_L, "R[a] = R[b] Mod R[c], Long") \
    X(MULI_L, "R[a] = R[b] * c, Long, c a constant, overflow checked") \
    X(MODI_L, "R[a] = R[b] Mod c, Long, c a constant other than 0 and -1") \
    X(ADD_D, "R[a] = R[b] + R[c], Double") \
    X(SUB_D, "R[a] = R[b] - R[c], Double") \
    X(MUL_D, "R[a] = R[b] * R[c], Double") \
    X(DIV_D, "R[a] = R[b] / R[c], Double, division by zero checked") \
    X(POW_D, "R[a] = R[b] ^ R[c], Double") \
    X(NEG_L, "R[a] = -R[b], Long") \
    X(NEG_D, "R[a] = -R[b], Double") \
    X(NOT_L, "R[a] = Not R[b], bitwise; the tag of R[b] is kept") \
    X(AND_L, "R[a] = R[b] And R[c], bitwise; the result has the tag of R[b]") \
    X(OR_L,  "R[a] = R[b] Or R[c], bitwise") \
    X(XOR_L, "R[a] = R[b] Xor R[c], bitwise") \
    X(EQ_L, "R[a] = R[b] = R[c], Long") X(NE_L, "R[a] = R[b] <> R[c], Long") \
    X(LT_L, "R[a] = R[b] < R[c], Long") X(LE_L, "R[a] = R[b] <= R[c], Long") \
    X(GT_L, "R[a] = R[b] > R[c], Long") X(GE_L, "R[a] = R[b] >= R[c], Long") \
    X(EQ_D, "R[a] = R[b] = R[c], Double") X(NE_D, "R[a] = R[b] <> R[c], Double") \
    X(LT_D, "R[a] = R[b] < R[c], Double") X(LE_D, "R[a] = R[b] <= R[c], Double") \
    X(GT_D, "R[a] = R[b] > R[c], Double") X(GE_D, "R[a] = R[b] >= R[c], Double") \
    X(EQ_S, "R[a] = R[b] = R[c], String") X(NE_S, "R[a] = R[b] <> R[c], String") \
    X(LT_S, "R[a] = R[b] < R[c], String") X(LE_S, "R[a] = R[b] <= R[c], String") \
    X(GT_S, "R[a] = R[b] > R[c], String") X(GE_S, "R[a] = R[b] >= R[c], String") \
    X(CONCAT, "R[a] = R[b] & R[c], String") \
    X(APPEND, "R[a] = R[a] & R[b], String, in place when R[a] holds the only copy") \
    X(GADD, "R[a] = R[b] + R[c], any types") X(GSUB, "R[a] = R[b] - R[c]") \
    X(GMUL, "R[a] = R[b] * R[c]") X(GDIV, "R[a] = R[b] / R[c]") \
    X(GIDIV, "R[a] = R[b] \\ R[c]") X(GMOD, "R[a] = R[b] Mod R[c]") \
    X(GPOW, "R[a] = R[b] ^ R[c]") X(GNEG, "R[a] = -R[b]") \
    X(GCONCAT, "R[a] = R[b] & R[c], any types") \
    X(GEQ, "R[a] = R[b] = R[c], any types") X(GNE, "R[a] = R[b] <> R[c]") \
    X(GLT, "R[a] = R[b] < R[c]") X(GLE, "R[a] = R[b] <= R[c]") \
    X(GGT, "R[a] = R[b] > R[c]") X(GGE, "R[a] = R[b] >= R[c]") \
    X(GAND, "R[a] = R[b] And R[c], any types") X(GOR, "R[a] = R[b] Or R[c]") \
    X(GXOR, "R[a] = R[b] Xor R[c]") X(GEQV, "R[a] = R[b] Eqv R[c]") \
    X(GIMP, "R[a] = R[b] Imp R[c]") X(GNOT, "R[a] = Not R[b]") \
    X(GLIKE, "R[a] = R[b] Like R[c]") \
    X(EQ_T, "R[a] = R[b] = R[c], strings compared ignoring case (Option Compare Text)") \
    X(NE_T, "R[a] = R[b] <> R[c], ignoring case") X(LT_T, "R[a] = R[b] < R[c], ignoring case") \
    X(LE_T, "R[a] = R[b] <= R[c], ignoring case") X(GT_T, "R[a] = R[b] > R[c], ignoring case") \
    X(GE_T, "R[a] = R[b] >= R[c], ignoring case") X(LIKE_T, "R[a] = R[b] Like R[c], ignoring case") \
    X(JMP,  "pc = b") \
    X(JMPT, "if R[a] is true: pc = b") \
    X(JMPF, "if R[a] is false: pc = b") \
    X(JEQ_L, "if R[a] = R[c]: pc = b, Long") X(JNE_L, "if R[a] <> R[c]: pc = b, Long") \
    X(JLT_L, "if R[a] < R[c]: pc = b, Long") X(JLE_L, "if R[a] <= R[c]: pc = b, Long") \
    X(JGT_L, "if R[a] > R[c]: pc = b, Long") X(JGE_L, "if R[a] >= R[c]: pc = b, Long") \
    X(JEQI_L, "if R[a] = c: pc = b, Long, c a constant") X(JNEI_L, "if R[a] <> c: pc = b") \
    X(JLTI_L, "if R[a] < c: pc = b") X(JLEI_L, "if R[a] <= c: pc = b") \
    X(JGTI_L, "if R[a] > c: pc = b") X(JGEI_L, "if R[a] >= c: pc = b") \
    X(JFEQ_D, "unless R[a] = R[c]: pc = b, Double") X(JFNE_D, "unless R[a] <> R[c]: pc = b, Double") \
    X(JFLT_D, "unless R[a] < R[c]: pc = b, Double") X(JFLE_D, "unless R[a] <= R[c]: pc = b, Double") \
    X(JFGT_D, "unless R[a] > R[c]: pc = b, Double") X(JFGE_D, "unless R[a] >= R[c]: pc = b, Double") \
    X(FORPREP_L, "if R[a] is past the limit R[c] (step R[c+1]): pc = b; Long or Integer R[a]") \
    X(FORLOOP_L, "R[a] += R[c+1]; if R[a] is not past R[c]: go b instructions from here; Long R[a], overflow checked") \
    X(FORLOOP_I, "as FORLOOP_L, Integer or Byte R[a], overflow checked at its range") \
    X(FORINC_L, "as FORLOOP_L, the step 1 (a loop without Step)") \
    X(FORPREP_D, "as FORPREP_L, Double") \
    X(FORLOOP_D, "as FORLOOP_L, Double") \
    X(FEPREP, "for each over the array R[a]: R[a+1] = 0; if empty: pc = b") \
    X(FENEXT, "R[c] = element R[a+1] of R[a], R[a+1] += 1; pc = b when done") \
    X(CALL,  "R[a] = Sub/Function b (R[a..a+c-1])") \
    X(CALLN, "R[a] = library or host function b (R[a..a+c-1])") \
    X(CALLD, "R[a] = declared C function b (R[a..a+c-1])") \
    X(RET,   "return from the procedure; b = 1: the result R[a] goes to R[0]") \
    X(GOSUB, "push the return address pc + 1; pc = b") \
    X(RETURN, "pc = the last GoSub's return address (error 3 when there is none)") \
    X(ONERR, "error handler: a = 0 jump to b, 1 none, 2 resume next") \
    X(RESUME, "leave the handler: a = 0 retry, 1 next statement, 2 jump to b") \
    X(RAISE, "raise error R[a] (description R[b] when b >= 0); c = 0: the Error statement, else Err.Raise with the source R[c - 1] when c > 0") \
    X(ERRGET, "R[a] = Err.Number (b = 0), Err.Description (1), Err.Source (2), Erl (3)") \
    X(ERRCLEAR, "Err.Clear") \
    X(PRINT, "print R[a] to file R[b] (b < 0: output); c: 0 value, 2 next print zone, 3 line end, 4 Write item, 5 Write separator, 6 Tab(R[a]), 7 Spc(R[a])") \
    X(END,   "End: stop the macro") \
    X(CHECKTYPE, "run-time error when R[a] is not an array (b = 0)")
// clang-format on

enum OpCode : uint16_t {
// Each entry X(MOVE, "...") becomes the enumerator OP_MOVE and its text is dropped in this
// expansion. The numbers come from the position in the list: OP_MOVE is 0, OP_COPY 1, OP_LOADK 2.
// Inserting, removing or moving an entry therefore renumbers the ones behind it, and everything
// that uses the numbers has to be built from the same list.
#define X(id, meaning) OP_##id,
    // The list runs straight on into OP_COUNT: the last entry ends in a comma like the others, so
    // OP_COUNT gets the next number, which is the number of instructions. It has to stay last,
    // because it is a count and not an instruction that can be run.
    BASIC_OPCODES(X)
#undef X
        OP_COUNT
};

// One slot for each instruction, in the order of the enumerators, so an op below OP_COUNT is a
// valid index. OP_COUNT itself is one past the end.
extern const char* const opName[OP_COUNT];

// What a, b and c hold depends on op, as the text of its entry in the list says: a register, a
// constant or global number, a jump target, a type, a mode or a literal value. Nothing in the
// instruction marks which of these it is, so a change to the meaning of an operand has to be made
// on both sides, where the instruction is emitted and where it is run.
struct Instr {
    // Holds an OpCode, whose underlying type is also 16 bits, so no value is cut off.
    uint16_t op;
    // Mostly the register that receives the result, but a source in SETG, SETREF, ARRSET, FIELDSET
    // and the conditional jumps, and a mode in ONERR and RESUME. Being 16 bits, it reaches
    // registers 0 to 65535 only, while b and c could name higher ones.
    uint16_t a;
    // Signed on purpose: a negative b has a meaning of its own in PRINT (the output instead of a
    // file) and in RAISE (no description). As a jump target it is an absolute instruction number
    // in JMP, the J* instructions and FORPREP_L, but a distance from the current instruction in
    // FORLOOP_L and those that work like it.
    int32_t b;
    // Signed as well, since ADDI_L, MULI_L and the J*I_L jumps take it as a literal Long, which
    // may be negative. Instructions that work on several registers keep a packed index list here,
    // made by idxList.
    int32_t c;
};

// The fields add up to 2 + 2 + 4 + 4 = 12 bytes, and as none needs more than 4-byte alignment
// there is no padding. An 8-byte field would raise the alignment to 8 and with it the size to a
// multiple of 8, so this line would stop the build.
static_assert(sizeof(Instr) == 12, "instructions are 12 bytes");

// Builds the operand c of the instructions that take "R[c..]". The indices must already stand in
// consecutive registers from first on, because only the first register and the number of them are
// kept.
inline int32_t idxList(int first, int n)
{
    // Example: first 5 and n 3 give 0x03000005, from which c & 0xFFFFFF reads 5 and c >> 24 reads
    // 3. A first of 2^24 or more would run into the count, and an n above 127 would reach the sign
    // bit; an array has at most 8 dimensions, far below that.
    return first | (n << 24);
}

} // namespace vtbeng
