; The demo ROM's boot program: a LoROM program for the SNES that, at every power-on, finds the
; overworld map through the pointer block, decodes both planes into work RAM, loads the tiles and
; the palette rows and shows a 256 x 224 window of the map on BG1 in mode 1, one map row further
; per frame while down (or up) is held on joypad 1.
;
; Where things are (the C++ side that builds the ROM, src/demo/demo_layout.h, names the same
; places; the emulator test checks that both agree):
;   $00:8000  this program, below the palette rows at $00:B410 (file offset 0x3610)
;   $00:FFE0  the vectors; the internal header at $00:FFC0 is written by the ROM builder
;   $01:8000  the 1,024 tiles in 4-bit planar form, 32,768 bytes
;   $04:DC72  LowPointer, $04:DC79 PlaneBank, $04:DC8D HighPointer
;   $00:B410  palette 4 colour 1; palette P colour p is the word at $B410 + 14 (P - 4) + 2 (p - 1)
; Work RAM: $7E:0000 the top map row shown (0 to 228; $FF while the program starts), $7F:0000
; the tile plane (MapLow), $7F:2000 the attribute plane (MapHigh).
;
; Colour number 0 is transparent on the SNES, but the editor draws it as entry 16 P of its table:
; black for palette 4 (the backdrop's colour) and the word of colour 9 for palettes 5 to 7. So
; that both agree for every tile, BG2 lies under BG1 with, for each cell in palettes 5 to 7, a
; tile of colour 9 alone in the cell's palette, and a clear tile for every other cell.

.p816
.smart -

; --- Hardware registers ------------------------------------------------------------------------
INIDISP  = $2100
OBSEL    = $2101
OAMADDL  = $2102
BGMODE   = $2105
MOSAIC   = $2106
BG1SC    = $2107
BG2SC    = $2108
BG12NBA  = $210B
BG1HOFS  = $210D
BG1VOFS  = $210E
BG2HOFS  = $210F
BG2VOFS  = $2110
VMAIN    = $2115
VMADDL   = $2116
VMDATAL  = $2118
VMDATAH  = $2119
CGADD    = $2121
CGDATA   = $2122
TM       = $212C
TS       = $212D
CGWSEL   = $2130
CGADSUB  = $2131
COLDATA  = $2132
SETINI   = $2133
WMADDL   = $2181
JOYSER0  = $4016
NMITIMEN = $4200
WRIO     = $4201
MDMAEN   = $420B
HDMAEN   = $420C
MEMSEL   = $420D
RDNMI    = $4210
DMAP0    = $4300
BBAD0    = $4301
A1T0L    = $4302
A1B0     = $4304
DAS0L    = $4305

; --- Places ------------------------------------------------------------------------------------
PlaneBankField   = $04DC79
LowPointerField  = $04DC72
HighPointerField = $04DC8D
PaletteWords     = $B410       ; bank 0
TileBank         = $01         ; tiles at $01:8000
TileAddress      = $8000
TileBytes        = $8000
MapLow           = $7F0000
MapHigh          = $7F2000
PlaneSize        = 8192
LastTopRow       = 228         ; 256 map rows, 28 on screen
VisibleRows      = 28

; VRAM, in words: BG1's tiles at 0, BG1's map at $4000, BG2's map at $4400, BG2's tiles at $5000.
Bg1MapWords      = $4000
Bg2MapWords      = $4400
Bg2TileWords     = $5000
Bg2ClearTile     = 1           ; BG2 tile 0 is colour 9 alone, tile 1 is clear

PadUp            = $08         ; first joypad byte: B Y Select Start Up Down Left Right
PadDown          = $04

; --- Direct page (work RAM $7E:0000) ---------------------------------------------------------
TopRow      = $00   ; the row shown at the top of the screen (read by the emulator test)
PendingRow  = $01   ; the row to show from the next frame on
Source      = $02   ; 3 bytes: the stream being decoded
Dest        = $05   ; 3 bytes: the plane being filled
Count       = $08
PadState    = $09
MapWord     = $0A   ; 2 bytes: VRAM word address of a map row

.segment "CODE"

.a8
.i16

Reset:
    sei
    clc
    xce                     ; native mode
    rep #$38                ; 16-bit A, X and Y; binary arithmetic
.a16
    ldx #$1FFF
    txs
    lda #$0000
    tcd                     ; direct page at $0000
    sep #$20
.a8
    pha
    plb                     ; data bank 0
    lda #$FF
    sta TopRow              ; nothing shown yet; kept by the clearing below
    lda #$8F
    sta INIDISP             ; forced blank
    jsr ClearRegisters
    jsr ClearMemory

    jsr DecodeMap
    jsr LoadPalette
    jsr LoadTiles
    jsr LoadWholeMap

    lda #$01                ; mode 1, 8 x 8 tiles
    sta BGMODE
    lda #>Bg1MapWords       ; 32 x 32 cells
    sta BG1SC
    lda #>Bg2MapWords
    sta BG2SC
    lda #(Bg2TileWords >> 12) << 4
    sta BG12NBA
    lda #$03                ; BG1 over BG2 on the main screen
    sta TM

    stz PendingRow
    jsr ScrollToPendingRow
    lda #$80
    sta NMITIMEN            ; vertical blank interrupt on
    wai
    lda #$0F
    sta INIDISP             ; screen on, full brightness
    stz TopRow

MainLoop:
    jsr ReadPad
    jsr ChoosePendingRow
    wai                     ; the next vertical blank
    jsr ShowPendingRow
    bra MainLoop

Nmi:
    bit RDNMI               ; acknowledge
    rti

Unused:
    rti

; Every PPU and CPU register the program relies on, to a known value.
ClearRegisters:
    stz OBSEL
    stz OAMADDL
    stz OAMADDL + 1
    stz BGMODE
    stz MOSAIC
    stz BG1SC
    stz BG2SC
    stz BG2SC + 1
    stz BG2SC + 2
    stz BG12NBA
    stz BG12NBA + 1
    ldx #BG1HOFS
@scroll:
    stz a:$0000, x          ; scroll registers take two writes
    stz a:$0000, x
    inx
    cpx #BG1HOFS + 8
    bne @scroll
    lda #$80
    sta VMAIN
    stz VMADDL
    stz VMADDL + 1
    ldx #$211A              ; mode 7 registers
@mode7:
    stz a:$0000, x
    stz a:$0000, x
    inx
    cpx #$2121
    bne @mode7
    stz CGADD
    ldx #$2123              ; windows, layers, colour math
@rest:
    stz a:$0000, x
    inx
    cpx #SETINI + 1
    bne @rest
    stz NMITIMEN
    lda #$FF
    sta WRIO
    stz MDMAEN
    stz HDMAEN
    stz MEMSEL
    rts

; All 128 KiB of work RAM but TopRow and all 64 KiB of VRAM to zero, by DMA from one zero byte.
; Called before anything is on the stack but its own return address, which it keeps.
ClearMemory:
    lda #TopRow + 1
    sta WMADDL
    stz WMADDL + 1
    stz WMADDL + 2
    lda #$08                ; fixed source, one register
    sta DMAP0
    lda #$80                ; WMDATA, $2180
    sta BBAD0
    ldx #.loword(ZeroByte)
    stx A1T0L
    lda #^ZeroByte
    sta A1B0
    ; The return address sits at $1FFE-$1FFF: clear $0001-$1FFD, then the rest.
    ldx #$1FFE - (TopRow + 1)
    stx DAS0L
    lda #$01
    sta MDMAEN
    lda #$00
    sta WMADDL
    lda #$20
    sta WMADDL + 1
    ldx #$0000              ; 65,536 bytes: $2000 to $11FFF
    stx DAS0L
    lda #$01
    sta MDMAEN
    ldx #$E000              ; $12000 to $1FFFF
    stx DAS0L
    lda #$01
    sta MDMAEN

    lda #$80
    sta VMAIN
    ldx #$0000
    stx VMADDL
    lda #$09                ; fixed source, two registers
    sta DMAP0
    lda #<VMDATAL
    sta BBAD0
    ldx #$0000              ; 65,536 bytes
    stx DAS0L
    lda #$01
    sta MDMAEN
    rts

; Both planes, from the streams the pointer block names; the planes were cleared with the rest
; of work RAM, so whatever a stream leaves out stays 0.
DecodeMap:
    lda f:PlaneBankField
    sta Source + 2
    rep #$20
.a16
    lda f:LowPointerField
    sta Source
    lda #.loword(MapLow)
    sta Dest
    sep #$20
.a8
    lda #^MapLow
    sta Dest + 2
    jsr DecodePlane
    lda f:PlaneBankField
    sta Source + 2
    rep #$20
.a16
    lda f:HighPointerField
    sta Source
    lda #.loword(MapHigh)
    sta Dest
    sep #$20
.a8
    lda #^MapHigh
    sta Dest + 2
    ; fall through

; One plane from the stream at Source into the 8,192 bytes at Dest. Items: a header h; c = h + 1
; (mod 256); c = 0 is an empty item, c up to 128 a literal of c bytes, otherwise a run of c - 128
; copies of the next byte. A run of 80 bytes $FF (0xCF 0xFF) ends the plane once a byte has been
; produced. The plane ends after the item that reaches 8,192 bytes; what an item holds beyond
; that is read and dropped.
DecodePlane:
    ldy #$0000              ; bytes produced
@item:
    cpy #PlaneSize
    bcs @done
    jsr ReadStreamByte
    inc a
    beq @item               ; empty item
    cmp #129
    bcs @run
    sta Count               ; literal of 1 to 128 bytes
@literal:
    jsr ReadStreamByte
    jsr StorePlaneByte
    dec Count
    bne @literal
    bra @item
@run:
    sec
    sbc #128
    sta Count               ; 1 to 127 copies
    jsr ReadStreamByte
    cmp #$FF
    bne @fill
    lda Count
    cmp #80
    bne @restore
    cpy #$0000
    bne @done               ; the end marker
@restore:
    lda #$FF
@fill:
    jsr StorePlaneByte
    dec Count
    bne @fill
    bra @item
@done:
    rts

; A = the stream byte at Source; Source moves on by one, from $FFFF of a bank to $8000 of the
; next, as the bytes follow each other in the file.
ReadStreamByte:
    lda [Source]
    inc Source
    bne @same
    inc Source + 1
    bne @same
    pha
    lda #$80
    sta Source + 1
    inc Source + 2
    pla
@same:
    rts

; Stores A at plane byte Y when Y is inside the plane; Y moves on by one. Keeps A.
StorePlaneByte:
    cpy #PlaneSize
    bcs @outside
    sta [Dest], y
@outside:
    iny
    rts

; CGRAM: all black, then colours 1 to 15 of palettes 4 to 7 from the palette rows. Colour 0 of
; every palette is transparent; CGRAM 0, the backdrop, stays black.
LoadPalette:
    stz CGADD
    ldx #512
@black:
    stz CGDATA
    dex
    bne @black
    ldx #PaletteWords
    lda #4 * 16 + 1
@palette:
    sta CGADD
    pha
    ldy #15 * 2
@byte:
    lda a:$0000, x
    sta CGDATA
    inx
    dey
    bne @byte
    rep #$20
.a16
    txa
    sec
    sbc #15 * 2 - 14        ; the next row starts seven words after this one
    tax
    sep #$20
.a8
    pla
    clc
    adc #16
    cmp #8 * 16 + 1
    bne @palette
    rts

; The 1,024 planar tiles into BG1's character area, and BG2's two tiles.
LoadTiles:
    lda #$80
    sta VMAIN
    ldx #$0000
    stx VMADDL
    lda #$01                ; two registers, source counting up
    sta DMAP0
    lda #<VMDATAL
    sta BBAD0
    ldx #TileAddress
    stx A1T0L
    lda #TileBank
    sta A1B0
    ldx #TileBytes
    stx DAS0L
    lda #$01
    sta MDMAEN
    ; BG2 tile 0: colour 9 (planes 0 and 3) in every pixel. Tile 1 stays clear.
    ldx #Bg2TileWords
    stx VMADDL
    ldx #8
@planes01:
    lda #$FF
    sta VMDATAL
    stz VMDATAH
    dex
    bne @planes01
    ldx #8
@planes23:
    stz VMDATAL
    lda #$FF
    sta VMDATAH
    dex
    bne @planes23
    rts

; Map rows 0 to 31 into the 32 rows of both BG maps.
LoadWholeMap:
    lda #0
@row:
    pha
    jsr WriteMapRow
    pla
    inc a
    cmp #32
    bne @row
    rts

; Map row A into BG map row A mod 32: on BG1 the cell's tile plane byte and attribute byte as
; the map word, on BG2 the colour-9 tile in the cell's palette for palettes 5 to 7 and the clear
; tile otherwise.
WriteMapRow:
    rep #$20
.a16
    and #$00FF
    asl
    asl
    asl
    asl
    asl
    tax                     ; first cell of the row
    and #$03E0
    ora #Bg1MapWords
    sta MapWord
    sta VMADDL
    sep #$20
.a8
    phx
    ldy #32
@bg1:
    lda f:MapLow, x
    sta VMDATAL
    lda f:MapHigh, x
    sta VMDATAH
    inx
    dey
    bne @bg1
    plx
    rep #$20
.a16
    lda MapWord
    clc
    adc #Bg2MapWords - Bg1MapWords
    sta VMADDL
    sep #$20
.a8
    ldy #32
@bg2:
    lda f:MapHigh, x
    and #$1C                ; palette bits
    cmp #5 << 2
    bcc @clear
    stz VMDATAL
    sta VMDATAH
    bra @next
@clear:
    lda #Bg2ClearTile
    sta VMDATAL
    stz VMDATAH
@next:
    inx
    dey
    bne @bg2
    rts

; PadState = the first byte of joypad 1, read by hand: B Y Select Start Up Down Left Right.
ReadPad:
    lda #$01
    sta JOYSER0
    stz JOYSER0
    ldx #8
@bit:
    lda JOYSER0
    lsr
    rol PadState
    dex
    bne @bit
    rts

; PendingRow one row further down while down is held, one up while up is held (down first),
; inside 0 to 228.
ChoosePendingRow:
    lda PadState
    and #PadDown
    beq @up
    lda PendingRow
    cmp #LastTopRow
    bcs @done
    inc PendingRow
    rts
@up:
    lda PadState
    and #PadUp
    beq @done
    lda PendingRow
    beq @done
    dec PendingRow
@done:
    rts

; In the vertical blank: when the pending row differs from the row shown (by one, at most), the
; one map row that comes into view is written into both BG maps, then both layers scroll to it.
ShowPendingRow:
    lda PendingRow
    cmp TopRow
    beq @scroll
    bcc @up
    clc
    adc #VisibleRows - 1    ; the new bottom row
    jsr WriteMapRow
    bra @moved
@up:
    jsr WriteMapRow         ; the new top row
@moved:
    lda PendingRow
    sta TopRow
@scroll:
    ; fall through

; Both layers' vertical offset for PendingRow at the top: the first line on screen shows layer
; line offset + 1.
ScrollToPendingRow:
    rep #$20
.a16
    lda PendingRow
    and #$00FF
    asl
    asl
    asl
    dec a
    and #$03FF
    sep #$20
.a8
    sta BG1VOFS
    xba
    sta BG1VOFS
    xba
    sta BG2VOFS
    xba
    sta BG2VOFS
    rts

ZeroByte:
    .byte $00

.segment "VECTORS"
    ; native mode: -, -, COP, BRK, ABORT, NMI, -, IRQ
    .word 0, 0, .loword(Unused), .loword(Unused), .loword(Unused), .loword(Nmi), 0
    .word .loword(Unused)
    ; emulation mode: -, -, COP, -, ABORT, NMI, RESET, IRQ/BRK
    .word 0, 0, .loword(Unused), 0, .loword(Unused), .loword(Unused), .loword(Reset)
    .word .loword(Unused)
